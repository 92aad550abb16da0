// An art file's bytes and the format they hold: the name's extension tells it, and for
// standard input ("-"), which has no name, the bytes do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace artfiles {

enum class ArtKind { XBin, Bin, Ansi, F16, Psf, PsfGz, Unknown };

struct ArtInput {
  ArtKind kind = ArtKind::Unknown;
  std::string file;  // the name messages give: the path, or "standard input"
  std::vector<uint8_t> bytes;
  bool standardInput = false;  // the kind told by the bytes, not by a name
};

// The kind a name's extension (of any case) gives.
ArtKind KindOfName(const std::filesystem::path& path);
// An XBIN by its magic "XBIN" and Ctrl-Z, a PSF by its magic (gzipped by gzip's), a .f16 by
// its exact size, which no BIN has (4096 bytes are 12.8 rows of 160 columns, and a SAUCE
// record would add 128), an ANSI drawing by the ESC its first sequence starts with; a BIN
// otherwise.
ArtKind KindOfBytes(const std::vector<uint8_t>& bytes);
bool IsCharacterSet(ArtKind kind);

// The file's bytes, bounded as its kind's reader bounds them (art_limits.h); regular files
// and standard input only. Throws ArtFileError naming the file. A name of no kind known is
// read as nothing, kind Unknown, for the caller to refuse in its own words.
ArtInput ReadArtInput(const std::filesystem::path& path);

}  // namespace artfiles
