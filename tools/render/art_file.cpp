#include "tools/render/art_file.h"

#include "assets/assets.h"
#include "common/artfiles/art_file_error.h"
#include "common/artfiles/bin_file.h"
#include "common/artfiles/file_bytes.h"
#include "common/artfiles/plural.h"
#include "common/artfiles/xbin.h"
#include "common/files/shown_name.h"

namespace render_tool {
namespace {

// SAUCE's TFlags: bit 0 iCE colours (no blink), bits 1-2 the letter spacing, 01 8 dots and
// 10 9 dots.
constexpr uint8_t SauceIceColours = 0x01;

int CellsFor(const FileDrawing& how, const std::optional<artfiles::SauceRecord>& sauce) {
  if (how.cells != 0) return how.cells;
  if (sauce) {
    const int spacing = (sauce->flags >> 1) & 3;
    if (spacing == 1) return 8;
  }
  return 9;
}

render::TextScreen ScreenFor(const std::vector<uint8_t>& cells, int columns, int rows,
                             const uint8_t* font, int cellWidth, const FileDrawing& how) {
  render::TextScreen screen;
  screen.cells = cells.data();
  screen.columns = columns;
  screen.rows = rows;
  screen.font = render::Glyphs{font, 16};
  screen.cursor.hidden = true;
  screen.cellWidth = cellWidth;
  screen.phases.text = !how.blinkOff;
  return screen;
}

}  // namespace

Picture DrawXBinFile(const std::string& path, const FileDrawing& how, std::string& note) {
  return DrawXBin(artfiles::ReadXBin(path), artfiles::NameOf(path), how, note);
}

Picture DrawBinFile(const std::string& path, const FileDrawing& how, std::string& note) {
  return DrawBin(artfiles::ReadBin(path), artfiles::NameOf(path), how, note);
}

Picture DrawXBin(const artfiles::XBinImage& image, const std::string& path, const FileDrawing& how,
                 std::string& note) {
  if (image.width == 0 || image.height == 0) {
    throw artfiles::ArtFileError(path, "the picture is empty (" + std::to_string(image.width) +
                                           " x " + std::to_string(image.height) + ")");
  }
  const uint8_t* font = TextFont;
  if (!image.font.empty()) {
    // Mode 3's character generator draws 16 scan lines a row and one set of 256 glyphs.
    if (image.fontHeight != 16) {
      throw artfiles::ArtFileError(path, "its font is " + std::to_string(image.fontHeight) +
                                             " lines high; mode 3 draws 16-line glyphs");
    }
    if (image.font.size() != 4096) {
      throw artfiles::ArtFileError(path, "it carries 512 characters; this draws one set of 256");
    }
    font = image.font.data();
  } else {
    note =
        files::ShownName(path) + " has no font of its own: drawn with the ordinary character set";
  }
  render::TextScreen screen =
      ScreenFor(image.cells, image.width, image.height, font, CellsFor(how, image.sauce), how);
  screen.blink = !image.nonBlink;
  Picture picture = Draw(screen);
  if (image.palette) picture.palette = render::PaletteFromDac(image.palette->data());
  return picture;
}

Picture DrawBin(const artfiles::BinImage& image, const std::string& path, const FileDrawing& how,
                std::string& note) {
  if (image.height == 0) throw artfiles::ArtFileError(path, "the picture is empty (no cells)");
  if (!image.sauce) {
    note = files::ShownName(path) + " has no SAUCE record: taken as " +
           std::to_string(image.width) + " columns";
  }
  render::TextScreen screen =
      ScreenFor(image.cells, image.width, image.height, TextFont, CellsFor(how, image.sauce), how);
  screen.blink = !(image.sauce && (image.sauce->flags & SauceIceColours));
  return Draw(screen);
}

}  // namespace render_tool
