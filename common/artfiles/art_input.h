// An art file's bytes and the format they hold: the name's extension tells it, and for
// standard input ("-"), which has no name, the bytes do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace artfiles {

enum class ArtKind { XBin, Bin, Ansi, Adf, Idf, PcBoard, Tundra, F16, Psf, PsfGz, Unknown };

struct ArtInput {
  ArtKind kind = ArtKind::Unknown;
  std::string file;  // the name messages give: the path, or "standard input"
  std::vector<uint8_t> bytes;
  bool standardInput = false;  // the kind told by the bytes, not by a name
};

// The kind a name's extension (of any case) gives.
ArtKind KindOfName(const std::filesystem::path& path);
// An XBIN by its magic "XBIN" and Ctrl-Z, an iCE Draw file by 04h "1.4", a TundraDraw one by
// 18h "TUNDRA24", a PSF by its magic (gzipped by gzip's), a .f16 by
// its exact size, which no BIN has (4096 bytes are 12.8 rows of 160 columns, and a SAUCE
// record would add 128), an ANSI drawing by the ESC its first sequence starts with, PCBoard's
// by the "@X" it starts with; a BIN otherwise (an Artworx file has no mark of its own).
ArtKind KindOfBytes(const std::vector<uint8_t>& bytes);
bool IsCharacterSet(ArtKind kind);

// The words every tool gives a file of a kind it does not read, with the list of those it
// does, after the file's name: "not a kind of file this tool reads (.xb, ...)".
std::string NotReadHere(const std::string& kinds);
// The drawings' endings, for that list.
constexpr const char* DrawingKinds = ".xb, .bin, .ans, .adf, .idf, .pcb, .tnd";
// The character sets' endings: the files of a set alone, and the drawings that carry one.
constexpr const char* FontKinds = ".f16, .psf, .psf.gz, .xb, .adf, .idf";

// The file's bytes, bounded as its kind's reader bounds them (art_limits.h); regular files
// and standard input only. Throws files::FileError naming the file. A name of no kind known is
// read as nothing, kind Unknown, for the caller to refuse in its own words.
ArtInput ReadArtInput(const std::filesystem::path& path);

}  // namespace artfiles
