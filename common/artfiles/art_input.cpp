/*
 * Settles which format an art file is in and loads its bytes under a size limit that fits. A named
 * file is judged by its ending before anything is read, so the kind picks the limit. Standard
 * input is read first, under the larger limit, and then judged by its content. The resulting
 * ArtInput carries kind, name and bytes together to the drawing and character set parsers, which
 * switch on the kind.
 */
#include "common/artfiles/art_input.h"

#include <algorithm>
#include <cstring>

#include "common/artfiles/art_limits.h"
#include "common/artfiles/font_file.h"
#include "common/files/file_bytes.h"
#include "common/files/file_error.h"

namespace artfiles {
namespace {

bool EndsWith(const std::string& text, const char* end) {
  const size_t size = std::strlen(end);
  return text.size() >= size && text.compare(text.size() - size, size, end) == 0;
}

// The size is compared first, so input shorter than the mark, or empty, is a plain mismatch and
// std::equal does not run past its end.
bool StartsWith(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> head) {
  return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

}  // namespace

std::string NotReadHere(const std::string& kinds) {
  return "not a kind of file this tool reads (" + kinds + ")";
}

ArtKind KindOfName(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  // Lowers A to Z only, whatever the locale: 'A' (65) becomes 'a' (97). Taking unsigned char keeps
  // bytes above 7Fh out of the range test's way, so they pass through unchanged.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  if (EndsWith(name, ".xb")) return ArtKind::XBin;
  if (EndsWith(name, ".bin")) return ArtKind::Bin;
  if (EndsWith(name, ".ans")) return ArtKind::Ansi;
  if (EndsWith(name, ".adf")) return ArtKind::Adf;
  if (EndsWith(name, ".idf")) return ArtKind::Idf;
  if (EndsWith(name, ".pcb")) return ArtKind::PcBoard;
  if (EndsWith(name, ".tnd")) return ArtKind::Tundra;
  if (EndsWith(name, ".f16")) return ArtKind::F16;
  if (EndsWith(name, ".psf.gz")) return ArtKind::PsfGz;
  if (EndsWith(name, ".psf") || EndsWith(name, ".psfu")) return ArtKind::Psf;
  return ArtKind::Unknown;
}

// The order of the tests decides: the marks above the size test win over it, so 4096 bytes
// beginning with 1Fh 8Bh are PsfGz and not F16. Bin is what remains, for empty input too; neither
// Adf nor Unknown comes from here.
ArtKind KindOfBytes(const std::vector<uint8_t>& bytes) {
  if (StartsWith(bytes, {'X', 'B', 'I', 'N', 0x1A})) return ArtKind::XBin;
  if (StartsWith(bytes, {0x04, '1', '.', '4'})) return ArtKind::Idf;
  if (StartsWith(bytes, {0x18, 'T', 'U', 'N', 'D', 'R', 'A', '2', '4'})) return ArtKind::Tundra;
  if (StartsWith(bytes, {0x36, 0x04}) || StartsWith(bytes, {0x72, 0xB5, 0x4A, 0x86}))
    return ArtKind::Psf;
  if (StartsWith(bytes, {0x1F, 0x8B})) return ArtKind::PsfGz;
  if (bytes.size() == F16Bytes) return ArtKind::F16;
  if (StartsWith(bytes, {0x1B, '['})) return ArtKind::Ansi;
  if (StartsWith(bytes, {'@', 'X'})) return ArtKind::PcBoard;
  return ArtKind::Bin;
}

bool IsCharacterSet(ArtKind kind) {
  return kind == ArtKind::F16 || kind == ArtKind::Psf || kind == ArtKind::PsfGz;
}

ArtInput ReadArtInput(const std::filesystem::path& path) {
  ArtInput input;
  input.file = files::NameOf(path);
  if (files::IsStandardInput(path)) {
    input.bytes = files::ReadFileBytes(path, MostArtFileBytes, "an art file");
    input.kind = KindOfBytes(input.bytes);
    input.standardInput = true;
    // The kind was not known when the bytes were read, so the art limit of 4 MiB applied. A
    // character set gets its own tighter limit of 1 MiB here, the same as a named PSF font has.
    if (IsCharacterSet(input.kind) && input.bytes.size() > MostFontFileBytes)
      throw files::FileError(input.file, "a character set of more than " +
                                             std::to_string(MostFontFileBytes) + " bytes");
    return input;
  }
  input.kind = KindOfName(path);
  switch (input.kind) {
    // Nothing is opened: the bytes stay empty and the parsers throw on this kind with the list of
    // endings they take.
    case ArtKind::Unknown:
      break;
    case ArtKind::F16:
      // The limit is also the exact size, so this stops only a larger file; ParseF16 refuses a
      // shorter one.
      input.bytes = files::ReadFileBytes(path, F16Bytes, "a .f16 character set");
      break;
    case ArtKind::Psf:
      input.bytes = files::ReadFileBytes(path, MostFontFileBytes, "a PSF font");
      break;
    case ArtKind::PsfGz:
      input.bytes = files::ReadFileBytes(path, MostFontFileBytes, "a .psf.gz font");
      break;
    case ArtKind::XBin:
      input.bytes = files::ReadFileBytes(path, MostArtFileBytes, "an XBIN");
      break;
    case ArtKind::Bin:
      input.bytes = files::ReadFileBytes(path, MostArtFileBytes, "a BIN");
      break;
    case ArtKind::Ansi:
      input.bytes = files::ReadFileBytes(path, MostArtFileBytes, "an ANSI drawing");
      break;
    case ArtKind::Adf:
      input.bytes = files::ReadFileBytes(path, MostArtFileBytes, "an Artworx drawing");
      break;
    case ArtKind::Idf:
      input.bytes = files::ReadFileBytes(path, MostArtFileBytes, "an iCE Draw drawing");
      break;
    case ArtKind::PcBoard:
      input.bytes = files::ReadFileBytes(path, MostArtFileBytes, "a PCBoard drawing");
      break;
    case ArtKind::Tundra:
      input.bytes = files::ReadFileBytes(path, MostArtFileBytes, "a TundraDraw drawing");
      break;
  }
  return input;
}

}  // namespace artfiles
