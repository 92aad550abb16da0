/*
 * Brings each drawing format into the one Drawing form. ParseDrawing picks the format's parser by
 * kind; XBIN, BIN, ANSI and PCBoard results are converted from their own image types, while the
 * other parsers return a Drawing already. Each result then passes through Noted, which adds
 * messages for the user without printing them. Character sets and unknown kinds end in an
 * exception.
 */
#include "common/artfiles/drawing_file.h"

#include <string>

#include "common/artfiles/adf_file.h"
#include "common/artfiles/ansi_file.h"
#include "common/artfiles/bin_file.h"
#include "common/artfiles/idf_file.h"
#include "common/artfiles/plural.h"
#include "common/artfiles/tundra_file.h"
#include "common/artfiles/xbin.h"
#include "common/files/file_error.h"

namespace artfiles {
namespace {

bool SauceAsksIce(const std::optional<SauceRecord>& sauce) {
  return sauce && (sauce->flags & SauceFlagIceColours) != 0;
}

// Takes the image by value so that its font and cells can be moved out, not copied. An XBIN
// without a font leaves the drawing's font empty.
Drawing FromXBin(XBinImage image, const std::string& file) {
  Drawing drawing;
  if (!image.font.empty()) {
    // Mode 3's character generator draws one set of 256 glyphs of 16 scan lines.
    if (image.fontHeight != 16)
      throw files::FileError(file, "its font is " + Count(image.fontHeight, "line", "lines") +
                                       " high; mode 3 draws glyphs of 16 lines");
    // At 16 lines a glyph, 256 glyphs are 4096 bytes and 512 are 8192. The height was checked just
    // before, so any other size here means a second set.
    if (image.font.size() != 4096)
      throw files::FileError(file, "it carries 512 characters; mode 3 draws one set of 256");
    drawing.font = std::move(image.font);
  }
  drawing.width = image.width;
  drawing.height = image.height;
  drawing.cells = std::move(image.cells);
  drawing.iceColours = image.nonBlink;
  drawing.palette = image.palette;
  drawing.sauce = std::move(image.sauce);
  return drawing;
}

Drawing FromBin(BinImage image) {
  Drawing drawing;
  drawing.width = image.width;
  drawing.height = image.height;
  drawing.cells = std::move(image.cells);
  // Must read the record before the next line moves it away. With no record, bit 7 of the
  // attribute stays blink.
  drawing.iceColours = SauceAsksIce(image.sauce);
  drawing.sauce = std::move(image.sauce);
  return drawing;
}

// Serves ANSI and PCBoard alike, as both parsers yield an AnsiImage. The colour count goes along
// so that a caller can tell when colours were reduced.
Drawing FromAnsi(AnsiImage image) {
  Drawing drawing;
  drawing.width = image.width;
  drawing.height = image.height;
  drawing.cells = std::move(image.cells);
  drawing.iceColours = image.iceColours;
  drawing.palette = image.palette;
  drawing.colourCount = image.colourCount;
  drawing.sauce = std::move(image.sauce);
  return drawing;
}

// What a drawing read says beside its cells.
Drawing Noted(Drawing drawing, const ArtInput& input, uint16_t columns) {
  // The record is split off a second time, from the input's untouched bytes, because the converted
  // drawing does not carry SplitSauce's note.
  const std::string note = SplitSauce(input.bytes, input.file).note;
  if (!note.empty()) drawing.notes.push_back(files::ShownName(input.file) + ": " + note);
  // A width that differs from the one asked for means that the file's own won: with columns 80 and
  // a BIN whose FileType is 80, the drawing is 160 wide and the note is added. Zero means that no
  // width was asked for.
  if (columns != 0 && drawing.width != columns)
    drawing.notes.push_back(
        files::ShownName(input.file) + ": its own width, " +
        Count(drawing.width, "column", "columns") +
        (input.kind == ArtKind::XBin ? " in its header" : " in its SAUCE record") +
        ", is used, not --columns " + std::to_string(columns));
  return drawing;
}

}  // namespace

Drawing ParseDrawing(const ArtInput& input, uint16_t columns) {
  switch (input.kind) {
    case ArtKind::XBin:
      return Noted(FromXBin(ParseXBin(input.bytes, input.file), input.file), input, columns);
    case ArtKind::Bin:
      // The width asked for is passed only as the fallback. Noted gets the raw `columns`, not the
      // default put in its place, so a file that differs from the default alone draws no message.
      return Noted(
          FromBin(ParseBin(input.bytes, input.file, columns != 0 ? columns : BinDefaultWidth)),
          input, columns);
    case ArtKind::Ansi:
      return Noted(
          FromAnsi(ParseAnsi(input.bytes, input.file, columns != 0 ? columns : AnsiDefaultWidth)),
          input, columns);
    case ArtKind::Adf:
      // Passes 0 because `columns` has no part in reading this format, nor in the three below, so
      // no message about it is due.
      return Noted(ParseAdf(input.bytes, input.file), input, 0);
    case ArtKind::Idf:
      return Noted(ParseIdf(input.bytes, input.file), input, 0);
    case ArtKind::PcBoard:
      return Noted(FromAnsi(ParsePcBoard(input.bytes, input.file)), input, 0);
    case ArtKind::Tundra:
      return Noted(ParseTundra(input.bytes, input.file), input, 0);
    case ArtKind::F16:
    case ArtKind::Psf:
    case ArtKind::PsfGz:
      throw files::FileError(input.file,
                             std::string("a character set, not a drawing (") + DrawingKinds + ")");
    case ArtKind::Unknown:
      break;
  }
  throw files::FileError(input.file, NotReadHere(DrawingKinds));
}

Drawing ReadDrawing(const std::filesystem::path& path, uint16_t columns) {
  return ParseDrawing(ReadArtInput(path), columns);
}

}  // namespace artfiles
