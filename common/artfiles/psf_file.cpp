#include "common/artfiles/psf_file.h"

#include <algorithm>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/little_endian.h"
#include "common/artfiles/plural.h"

namespace artfiles {
namespace {

constexpr uint8_t Psf1Magic[] = {0x36, 0x04};
constexpr uint8_t Psf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t Psf1HeaderBytes = 4;
constexpr size_t Psf2HeaderBytes = 32;
constexpr size_t Glyphs = 256;
constexpr size_t GlyphRows = 16;

bool Begins(std::span<const uint8_t> bytes, std::span<const uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

F16Font TakeGlyphs(std::span<const uint8_t> bytes, size_t at, const std::string& file) {
  const size_t need = Glyphs * GlyphRows;
  if (bytes.size() < at || bytes.size() - at < need)
    throw ArtFileError(file, "the PSF glyphs are cut short: 256 glyphs of 16 rows need " +
                                 std::to_string(need) + " bytes, " +
                                 std::to_string(bytes.size() < at ? 0 : bytes.size() - at) +
                                 " are there");
  F16Font font{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), need, font.begin());
  return font;
}

F16Font ParsePsf1(std::span<const uint8_t> bytes, const std::string& file) {
  if (bytes.size() < Psf1HeaderBytes)
    throw ArtFileError(
        file, "the PSF1 header is cut short: " + Count(bytes.size(), "byte", "bytes") + " of 4");
  const unsigned height = bytes[3];
  if (height != GlyphRows)
    throw ArtFileError(
        file, "its PSF1 glyphs are 8x" + std::to_string(height) + "; mode 3 draws glyphs of 8x16");
  return TakeGlyphs(bytes, Psf1HeaderBytes, file);
}

F16Font ParsePsf2(std::span<const uint8_t> bytes, const std::string& file) {
  if (bytes.size() < Psf2HeaderBytes)
    throw ArtFileError(
        file, "the PSF2 header is cut short: " + Count(bytes.size(), "byte", "bytes") + " of 32");
  const uint32_t headerSize = ReadU32(bytes, 8);
  const uint32_t glyphCount = ReadU32(bytes, 16);
  const uint32_t glyphBytes = ReadU32(bytes, 20);
  const uint32_t height = ReadU32(bytes, 24);
  const uint32_t width = ReadU32(bytes, 28);
  if (width != 8 || height != GlyphRows)
    throw ArtFileError(file, "its PSF2 glyphs are " + std::to_string(width) + "x" +
                                 std::to_string(height) + "; mode 3 draws glyphs of 8x16");
  if (glyphBytes != GlyphRows)
    throw ArtFileError(file, "its PSF2 header gives " + std::to_string(glyphBytes) +
                                 " bytes a glyph; 8x16 glyphs are 16");
  if (glyphCount < Glyphs)
    throw ArtFileError(file, "it has " + Count(glyphCount, "glyph", "glyphs") +
                                 "; a character set for mode 3 needs 256");
  if (headerSize < Psf2HeaderBytes)
    throw ArtFileError(file, "its PSF2 header size " + std::to_string(headerSize) +
                                 " is less than the header's 32 bytes");
  const F16Font font = TakeGlyphs(bytes, headerSize, file);
  // Every glyph the header claims is there before a Unicode table that may follow them: a
  // header claiming more is a file cut short or a lie.
  const uint64_t there = (bytes.size() - headerSize) / glyphBytes;
  if (there < glyphCount)
    throw ArtFileError(file, "its PSF2 header claims " + Count(glyphCount, "glyph", "glyphs") +
                                 "; the file holds " + std::to_string(there));
  return font;
}

}  // namespace

F16Font ParsePsf(std::span<const uint8_t> bytes, const std::string& file) {
  if (Begins(bytes, Psf2Magic)) return ParsePsf2(bytes, file);
  if (Begins(bytes, Psf1Magic)) return ParsePsf1(bytes, file);
  throw ArtFileError(file,
                     "not a PSF font: it begins with neither 36h 04h (PSF1) nor "
                     "72h B5h 4Ah 86h (PSF2)");
}

}  // namespace artfiles
