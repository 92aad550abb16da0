/*
 * Brings each supported font source to one F16Font of 4096 bytes, chosen by the end of the lowered
 * file name. The .f16 and .xb branches go through their own file readers. The PSF branches load
 * the bytes here, and a gzipped font is unpacked first, so ParsePsf gets plain PSF bytes either
 * way.
 */
#include "common/artfiles/character_set.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/art_limits.h"
#include "common/artfiles/file_bytes.h"
#include "common/artfiles/gzip_bytes.h"
#include "common/artfiles/plural.h"
#include "common/artfiles/psf_file.h"
#include "common/artfiles/xbin.h"

namespace artfiles {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

F16Font FontOfXBin(const std::filesystem::path& path) {
  const std::string file = path.string();
  const XBinImage image = ReadXBin(path);
  if (image.font.empty()) throw ArtFileError(file, "this XBIN carries no font of its own");
  // The copy below takes 256 * 16 = 4096 bytes, which only a font of 16 lines is sure to hold: 256
  // glyphs of 8 lines are just 2048. Of a 512-character font (8192 bytes) the second half is left
  // behind.
  if (image.fontHeight != 16)
    throw ArtFileError(file, "its font is " + Count(image.fontHeight, "line", "lines") +
                                 " high; mode 3 draws glyphs of 16 lines");
  F16Font font{};
  // A 512-character XBIN's first set is the one its cells with attribute bit 3 clear use.
  std::copy_n(image.font.begin(), F16Bytes, font.begin());
  return font;
}

}  // namespace

F16Font ReadCharacterSet(const std::filesystem::path& path) {
  const std::string file = path.string();
  const std::string name = Lower(path.filename().string());
  if (EndsWith(name, ".f16")) return ReadF16(path);
  if (EndsWith(name, ".xb")) return FontOfXBin(path);
  if (EndsWith(name, ".psf.gz")) {
    const std::vector<uint8_t> packed = ReadFileBytes(path, MostFontFileBytes, "a .psf.gz font");
    // The same bound holds twice, for the packed file and for what it unpacks to.
    return ParsePsf(Gunzip(packed, MostFontFileBytes, file), file);
  }
  if (EndsWith(name, ".psf") || EndsWith(name, ".psfu"))
    return ParsePsf(ReadFileBytes(path, MostFontFileBytes, "a PSF font"), file);
  throw ArtFileError(file,
                     "a character set is read from .f16, .psf, .psf.gz or .xb; this name "
                     "ends in none of them");
}

}  // namespace artfiles
