/*
 * Gets one set of 256 glyphs of 16 lines out of a font file or out of a drawing that carries a
 * font. The functions that take a path load it with ReadArtInput and hand over to the parsers, and
 * all of them end in ParseCoveredCharacterSet, where the kind chooses the route. PSF fonts go to
 * their own parser; the other sources are taken by position, code n being glyph n.
 */
#include "common/artfiles/character_set.h"

#include <algorithm>
#include <string>

#include "common/artfiles/art_limits.h"
#include "common/artfiles/drawing_file.h"
#include "common/artfiles/gzip_bytes.h"
#include "common/artfiles/plural.h"
#include "common/artfiles/psf_file.h"
#include "common/artfiles/xbin.h"
#include "common/files/file_error.h"

namespace artfiles {
namespace {

// Takes a font of 512 characters as well, which ParseDrawing refuses, so an XBIN may serve as a
// character set without being readable as a drawing.
F16Font FontOfXBin(const ArtInput& input) {
  const std::string& file = input.file;
  const XBinImage image = ParseXBin(input.bytes, file);
  if (image.font.empty()) throw files::FileError(file, "this XBIN carries no font of its own");
  if (image.fontHeight != 16)
    throw files::FileError(file, "its font is " + Count(image.fontHeight, "line", "lines") +
                                     " high; mode 3 draws glyphs of 16 lines");
  F16Font font{};
  // A 512-character XBIN's first set is the one its cells with attribute bit 3 clear use.
  std::copy_n(image.font.begin(), F16Bytes, font.begin());
  return font;
}

CharacterSet ByPosition(const F16Font& glyphs) {
  CharacterSet set;
  set.glyphs = glyphs;
  // Marks all 256 codes as held, so CodesLacking finds nothing missing in a set taken by position.
  set.held.set();
  return set;
}

}  // namespace

CharacterSet ParseCoveredCharacterSet(const ArtInput& input) {
  switch (input.kind) {
    case ArtKind::F16:
      return ByPosition(ParseF16(input.bytes, input.file));
    case ArtKind::XBin:
      return ByPosition(FontOfXBin(input));
    case ArtKind::PsfGz:
      // Reading bounded only the packed bytes; the same limit is given again for the unpacked
      // ones, which can be far more.
      return ParsePsf(Gunzip(input.bytes, MostFontFileBytes, input.file), input.file);
    case ArtKind::Psf:
      return ParsePsf(input.bytes, input.file);
    case ArtKind::Adf:
    case ArtKind::Idf: {
      // Both carry a set of 256 glyphs of 16 lines, as their readers take it.
      const Drawing drawing = ParseDrawing(input);
      F16Font font{};
      std::copy_n(drawing.font.begin(), F16Bytes, font.begin());
      return ByPosition(font);
    }
    case ArtKind::Bin:
    case ArtKind::Ansi:
    case ArtKind::PcBoard:
    case ArtKind::Tundra:
      // Standard input has no ending to complain about, so the message says what the bytes turned
      // out to be. A named file falls through to the list of endings.
      if (input.standardInput)
        throw files::FileError(input.file,
                               std::string("a drawing, not a character set (") + FontKinds + ")");
      break;
    case ArtKind::Unknown:
      break;
  }
  throw files::FileError(input.file, NotReadHere(FontKinds));
}

F16Font ParseCharacterSet(const ArtInput& input) {
  return ParseCoveredCharacterSet(input).glyphs;
}

CharacterSet ReadCoveredCharacterSet(const std::filesystem::path& path) {
  return ParseCoveredCharacterSet(ReadArtInput(path));
}

F16Font ReadCharacterSet(const std::filesystem::path& path) {
  return ReadCoveredCharacterSet(path).glyphs;
}

}  // namespace artfiles
