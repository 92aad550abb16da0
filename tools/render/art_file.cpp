/*
 * Turns one art file into a picture. DrawArtFile has the input parsed, refuses an empty drawing,
 * collects remarks for the caller in note, then describes the drawing as a text screen and hands
 * that to Draw. The cell width comes from CellsFor, where the caller's choice goes before the
 * SAUCE record.
 */
#include "tools/render/art_file.h"

#include "assets/assets.h"
#include "common/artfiles/drawing_file.h"
#include "common/files/file_error.h"
#include "common/files/shown_name.h"

namespace render_tool {
namespace {

// SAUCE's TFlags bits 1-2, the letter spacing: 01 8 dots, 10 9 dots.
int CellsFor(const FileDrawing& how, const std::optional<artfiles::SauceRecord>& sauce) {
  if (how.cells != 0) return how.cells;
  if (sauce) {
    // Flags of 02h give 1 here and so 8 dots; 0, 2 and 3 all fall through to 9.
    const int spacing = (sauce->flags >> 1) & 3;
    if (spacing == 1) return 8;
  }
  return 9;
}

}  // namespace

Picture DrawArtFile(const artfiles::ArtInput& input, const FileDrawing& how, std::string& note) {
  const std::string& path = input.file;
  const bool xbin = input.kind == artfiles::ArtKind::XBin;
  // The kinds whose width SAUCE gives, 80 or 160 columns when it does not.
  const bool widthFromSauce = input.kind == artfiles::ArtKind::Bin ||
                              input.kind == artfiles::ArtKind::Ansi ||
                              input.kind == artfiles::ArtKind::PcBoard;
  const artfiles::Drawing drawing = artfiles::ParseDrawing(input, how.columns);
  if (drawing.width == 0 || drawing.height == 0) {
    throw files::FileError(path, "the picture is empty (" + std::to_string(drawing.width) + " x " +
                                     std::to_string(drawing.height) + ")");
  }
  if (xbin && drawing.font.empty()) {
    note =
        files::ShownName(path) + " has no font of its own: drawn with the ordinary character set";
  } else if (widthFromSauce && !drawing.sauce) {
    note = files::ShownName(path) + " has no SAUCE record: taken as " +
           std::to_string(drawing.width) + " columns";
  }
  for (const std::string& line : drawing.notes) note += (note.empty() ? "" : "; ") + line;
  // The screen only points into drawing's cells and font, so drawing has to live until Draw
  // returns.
  render::TextScreen screen;
  screen.cells = drawing.cells.data();
  screen.columns = drawing.width;
  screen.rows = drawing.height;
  screen.font = render::Glyphs{drawing.font.empty() ? TextFont : drawing.font.data(), 16};
  screen.cursor.hidden = true;
  screen.cellWidth = CellsFor(how, drawing.sauce);
  screen.phases.text = !how.blinkOff;
  // Without blinking, attribute bit 7 brightens the background: 9Fh is white on bright blue
  // instead of blinking white on blue.
  screen.blink = !drawing.iceColours;
  Picture picture = Draw(screen);
  // This has to follow Draw, which returns a fresh picture with a palette of its own.
  if (drawing.palette) picture.palette = render::PaletteFromDac(drawing.palette->data());
  return picture;
}

}  // namespace render_tool
