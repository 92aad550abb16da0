#include "common/artfiles/psf_file.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "common/artfiles/little_endian.h"
#include "common/artfiles/plural.h"
#include "common/files/file_error.h"
#include "common/terminal_text/cp437_unicode.h"

namespace artfiles {
namespace {

constexpr uint8_t Psf1Magic[] = {0x36, 0x04};
constexpr uint8_t Psf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t Psf1HeaderBytes = 4;
constexpr size_t Psf2HeaderBytes = 32;
constexpr size_t Glyphs = 256;
constexpr size_t GlyphRows = 16;

// Where a font's glyphs are and whether a Unicode table follows them.
struct Layout {
  size_t glyphsAt;
  uint32_t glyphCount;
  bool table;
  bool utf8;  // PSF2's table; PSF1's is in 16-bit units
};

bool Begins(std::span<const uint8_t> bytes, std::span<const uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Throws unless `glyphs` glyphs of 16 rows are there from `at`.
void RequireGlyphs(std::span<const uint8_t> bytes, size_t at, uint64_t glyphs,
                   const std::string& file) {
  const uint64_t need = glyphs * GlyphRows;
  const uint64_t there = bytes.size() < at ? 0 : bytes.size() - at;
  if (there < need)
    throw files::FileError(file, "the PSF glyphs are cut short: " + std::to_string(glyphs) +
                                     " glyphs of 16 rows need " + std::to_string(need) +
                                     " bytes, " + std::to_string(there) + " are there");
}

Layout Psf1Layout(std::span<const uint8_t> bytes, const std::string& file) {
  if (bytes.size() < Psf1HeaderBytes)
    throw files::FileError(
        file, "the PSF1 header is cut short: " + Count(bytes.size(), "byte", "bytes") + " of 4");
  const uint8_t mode = bytes[2];
  const unsigned height = bytes[3];
  if (height != GlyphRows)
    throw files::FileError(
        file, "its PSF1 glyphs are 8x" + std::to_string(height) + "; mode 3 draws glyphs of 8x16");
  return Layout{Psf1HeaderBytes, (mode & 0x01) != 0 ? 512u : 256u, (mode & 0x06) != 0, false};
}

Layout Psf2Layout(std::span<const uint8_t> bytes, const std::string& file) {
  if (bytes.size() < Psf2HeaderBytes)
    throw files::FileError(
        file, "the PSF2 header is cut short: " + Count(bytes.size(), "byte", "bytes") + " of 32");
  const uint32_t headerSize = ReadU32(bytes, 8);
  const uint32_t flags = ReadU32(bytes, 12);
  const uint32_t glyphCount = ReadU32(bytes, 16);
  const uint32_t glyphBytes = ReadU32(bytes, 20);
  const uint32_t height = ReadU32(bytes, 24);
  const uint32_t width = ReadU32(bytes, 28);
  if (width != 8 || height != GlyphRows)
    throw files::FileError(file, "its PSF2 glyphs are " + std::to_string(width) + "x" +
                                     std::to_string(height) + "; mode 3 draws glyphs of 8x16");
  if (glyphBytes != GlyphRows)
    throw files::FileError(file, "its PSF2 header gives " + std::to_string(glyphBytes) +
                                     " bytes a glyph; 8x16 glyphs are 16");
  if (glyphCount < Glyphs)
    throw files::FileError(file, "it has " + Count(glyphCount, "glyph", "glyphs") +
                                     "; a character set for mode 3 needs 256");
  if (headerSize < Psf2HeaderBytes)
    throw files::FileError(file, "its PSF2 header size " + std::to_string(headerSize) +
                                     " is less than the header's 32 bytes");
  // A header claiming more glyphs than the file holds is a file cut short or a lie; with a
  // table (which must follow them all) and below 256 the glyphs' own check says so.
  const bool table = (flags & 0x01) != 0;
  const uint64_t there = bytes.size() < headerSize ? 0 : (bytes.size() - headerSize) / glyphBytes;
  if (!table && there >= Glyphs && there < glyphCount)
    throw files::FileError(file, "its PSF2 header claims " + Count(glyphCount, "glyph", "glyphs") +
                                     "; the file holds " + std::to_string(there));
  return Layout{headerSize, glyphCount, table, true};
}

// The first glyph the table names for each character. A sequence of several characters (a
// letter and its combining marks) is a character of no code page; one of a single character
// names that character.
class TableReader {
 public:
  explicit TableReader(uint32_t glyphCount) : glyphCount_(glyphCount) {}

  void Read(std::span<const uint8_t> table, bool utf8) {
    size_t at = 0;
    while (glyph_ < glyphCount_ && at < table.size()) {
      if (utf8) {
        const uint8_t lead = table[at];
        if (lead == 0xFF) {
          EndGlyph();
          ++at;
        } else if (lead == 0xFE) {
          StartSequence();
          ++at;
        } else {
          Character(DecodeUtf8(table, at));
        }
      } else {
        if (at + 1 >= table.size()) break;
        const uint16_t unit = ReadU16(table, at);
        at += 2;
        if (unit == 0xFFFF) {
          EndGlyph();
        } else if (unit == 0xFFFE) {
          StartSequence();
        } else {
          Character(unit);
        }
      }
    }
    EndSequence();
  }

  const std::unordered_map<char32_t, uint32_t>& GlyphOf() const { return glyphOf_; }

 private:
  // One character from `at`, which moves past it; a malformed sequence is skipped a byte at a
  // time and names nothing (U+FFFFFFFF).
  static char32_t DecodeUtf8(std::span<const uint8_t> bytes, size_t& at) {
    const uint8_t lead = bytes[at++];
    if (lead < 0x80) return lead;
    const int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (length < 0 || at + static_cast<size_t>(length) > bytes.size() || lead >= 0xF8)
      return 0xFFFFFFFF;
    char32_t point = lead & (0x3F >> length);
    for (int i = 0; i < length; ++i) {
      if ((bytes[at + static_cast<size_t>(i)] & 0xC0) != 0x80) return 0xFFFFFFFF;
      point = (point << 6) | (bytes[at + static_cast<size_t>(i)] & 0x3F);
    }
    at += static_cast<size_t>(length);
    return point;
  }

  void Character(char32_t point) {
    if (inSequence_) {
      ++sequenceLength_;
      sequenceFirst_ = sequenceLength_ == 1 ? point : sequenceFirst_;
    } else {
      glyphOf_.emplace(point, glyph_);
    }
  }
  void StartSequence() {
    EndSequence();
    inSequence_ = true;
  }
  void EndSequence() {
    if (inSequence_ && sequenceLength_ == 1) glyphOf_.emplace(sequenceFirst_, glyph_);
    inSequence_ = false;
    sequenceLength_ = 0;
  }
  void EndGlyph() {
    EndSequence();
    ++glyph_;
  }

  uint32_t glyphCount_;
  uint32_t glyph_ = 0;
  bool inSequence_ = false;
  int sequenceLength_ = 0;
  char32_t sequenceFirst_ = 0;
  std::unordered_map<char32_t, uint32_t> glyphOf_;
};

// The characters a code's glyph may be found under, the usual one first. 00h is no character;
// the no-break space is drawn as a space where a font has none; a few codes have a second
// name fonts often use (the pointers as triangles, the Greek letters as signs).
std::vector<char32_t> CharactersOf(uint8_t code) {
  switch (code) {
    case 0x00:
      return {};
    case 0xFF:
      return {0x00A0, 0x0020};
    case 0x10:
      return {0x25BA, 0x25B6};
    case 0x11:
      return {0x25C4, 0x25C0};
    case 0xE1:
      return {0x00DF, 0x03B2};
    case 0xE4:
      return {0x03A3, 0x2211};
    case 0xE6:
      return {0x00B5, 0x03BC};
    case 0xEA:
      return {0x03A9, 0x2126};
    case 0xEE:
      return {0x03B5, 0x2208};
    default:
      return {terminal::Cp437CodePoint(code)};
  }
}

CharacterSet ThroughTable(std::span<const uint8_t> bytes, const Layout& layout,
                          const std::string& file) {
  RequireGlyphs(bytes, layout.glyphsAt, layout.glyphCount, file);
  const size_t tableAt = layout.glyphsAt + size_t{layout.glyphCount} * GlyphRows;
  TableReader table(layout.glyphCount);
  table.Read(bytes.subspan(tableAt), layout.utf8);
  CharacterSet set;
  set.byUnicodeTable = true;
  set.fileGlyphs = layout.glyphCount;
  for (int code = 0; code < 256; ++code) {
    for (const char32_t character : CharactersOf(static_cast<uint8_t>(code))) {
      const auto found = table.GlyphOf().find(character);
      if (found == table.GlyphOf().end()) continue;
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(layout.glyphsAt +
                                                              size_t{found->second} * GlyphRows),
                  GlyphRows, set.glyphs.begin() + code * static_cast<int>(GlyphRows));
      set.held.set(static_cast<size_t>(code));
      break;
    }
  }
  return set;
}

CharacterSet ByPosition(std::span<const uint8_t> bytes, const Layout& layout,
                        const std::string& file) {
  RequireGlyphs(bytes, layout.glyphsAt, Glyphs, file);
  CharacterSet set;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(layout.glyphsAt), F16Bytes,
              set.glyphs.begin());
  set.held.set();
  set.fileGlyphs = layout.glyphCount;
  return set;
}

}  // namespace

CharacterSet ParsePsf(std::span<const uint8_t> bytes, const std::string& file) {
  Layout layout{};
  if (Begins(bytes, Psf2Magic)) {
    layout = Psf2Layout(bytes, file);
  } else if (Begins(bytes, Psf1Magic)) {
    layout = Psf1Layout(bytes, file);
  } else {
    throw files::FileError(file,
                           "not a PSF font: it begins with neither 36h 04h (PSF1) nor "
                           "72h B5h 4Ah 86h (PSF2)");
  }
  return layout.table ? ThroughTable(bytes, layout, file) : ByPosition(bytes, layout, file);
}

}  // namespace artfiles
