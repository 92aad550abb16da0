/*
 * Draws an 80x25 text screen that shows an artist where the scroller will run, and gives it in two
 * file forms. LogoTemplateCells builds the character and attribute pairs, later writes covering
 * earlier ones. LogoTemplateXBin hands those cells to the XBIN encoder as they are, while
 * LogoTemplateAnsi turns them into colour sequences and characters and adds a SAUCE trailer.
 */
#include "common/make/logo_template.h"

#include <string>

#include "common/artfiles/sauce.h"

namespace make {
namespace {

constexpr int Columns = 80, Rows = 25, FirstScrollerRow = 22;  // from 0: screen row 23
constexpr uint8_t Guide = 0x08, Label = 0x07, Shade = 0xB0, Dot = 0xFA;

void Write(std::vector<uint8_t>& cells, int column, int row, const std::string& text,
           uint8_t attribute) {
  // Text past column 79 is cut off and cannot run into the next row; the row itself is not
  // checked. Row 22, column 2 is byte (22 * 80 + 2) * 2 = 3524.
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) < Columns; ++i) {
    uint8_t* cell = cells.data() + (static_cast<size_t>(row) * Columns + column + i) * 2;
    cell[0] = static_cast<uint8_t>(text[i]);
    cell[1] = attribute;
  }
}

// ANSI's colour order (red first) for the PC's (blue first).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::vector<uint8_t> LogoTemplateCells() {
  std::vector<uint8_t> cells(static_cast<size_t>(Columns) * Rows * 2);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = Label;
  }
  // A dot every ten columns and five rows, to find one's place.
  for (int row = 4; row < FirstScrollerRow; row += 5)
    for (int column = 9; column < Columns; column += 10)
      Write(cells, column, row, std::string(1, static_cast<char>(Dot)), Guide);
  Write(cells, 1, 0, "THE LOGO: 80 x 25 cells, this whole screen. Draw over this template.", Guide);
  Write(cells, 1, 1, "The scroller runs over rows 23-25 below: keep what must show above them.",
        Guide);
  const char* rows[] = {"row 23: the scroller's first row (1, 2 or 3 rows of scroller)",
                        "row 24: its second row (2 or 3 rows of scroller)",
                        "row 25: its third row (3 rows of scroller)"};
  for (int i = 0; i < 3; ++i) {
    const int row = FirstScrollerRow + i;
    // The shading fills the whole row first; the label then covers part of it, with a blank on
    // either side.
    Write(cells, 0, row, std::string(Columns, static_cast<char>(Shade)), Guide);
    Write(cells, 2, row, std::string(" ") + rows[i] + " ", Label);
  }
  return cells;
}

std::vector<uint8_t> LogoTemplateXBin() {
  artfiles::XBinImage image;
  image.width = Columns;
  image.height = Rows;
  image.cells = LogoTemplateCells();
  return artfiles::EncodeXBin(image);
}

std::vector<uint8_t> LogoTemplateAnsi() {
  const std::vector<uint8_t> cells = LogoTemplateCells();
  std::string text = "\x1b[0m";
  // No attribute byte equals -1, so the first cell always writes its colours.
  int attribute = -1;
  for (size_t i = 0; i < cells.size(); i += 2) {
    if (cells[i + 1] != attribute) {
      attribute = cells[i + 1];
      // Each change starts from a reset, so bold from the cell before does not linger: 08h gives
      // 0;1;30;40 and 07h gives 0;37;40.
      text += "\x1b[0;" + std::string(attribute & 0x08 ? "1;" : "") + "3" +
              std::to_string(AnsiColour[attribute & 7]) + ";4" +
              std::to_string(AnsiColour[attribute >> 4 & 7]) + "m";
    }
    // No line breaks are written: each row is a full 80 cells, so a reader 80 columns wide wraps
    // by itself.
    text += static_cast<char>(cells[i]);
  }
  std::vector<uint8_t> bytes(text.begin(), text.end());
  artfiles::SauceRecord sauce;
  sauce.title = "Glowbug logo template";
  sauce.dataType = artfiles::SauceDataCharacter;
  sauce.fileType = 1;
  sauce.tInfo1 = Columns;
  sauce.tInfo2 = Rows;
  const std::vector<uint8_t> trailer =
      artfiles::SauceTrailer(sauce, static_cast<uint32_t>(bytes.size()));
  bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  return bytes;
}

}  // namespace make
