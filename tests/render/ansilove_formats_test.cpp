// The Artworx, iCE Draw, PCBoard and TundraDraw readers against ansilove's drawing of the
// same files, written here, dot for dot with 8-dot cells.
//   - .adf and .idf carry their font and palette: our cells are drawn with them and held
//     against ansilove's picture of the file.
//   - .pcb and .tnd are drawn in ansilove's own font: the cells we read are written as a BIN
//     and drawn by ansilove too, so that its two pictures, of the file and of our cells, must
//     be the same (the reading is compared, not two fonts).
// ansilove draws attribute bit 7 of all four as a bright background, as our readers take it.
// TundraDraw's move (01h) is not held against ansilove: its picture after one is cut to the
// row moved to, and it refuses a move to row 0; drawing_reader_test.cpp checks the move.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/artfiles/drawing_file.h"
#include "common/artfiles/little_endian.h"
#include "common/png/png_reader.h"
#include "render/palette.h"
#include "render/rasterizer.h"
#include "tests/render/render_fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool HaveAnsilove() {
  return std::system("command -v ansilove >/dev/null 2>&1") == 0;
}

std::string OutPath(const std::string& name) {
  return std::string(GLOWBUG_RENDER_TEST_OUT) + "/ansilove-formats-" + name;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// ansilove's picture of `in`, or an empty one after a failure.
png::RgbImage Ansilove(const std::string& in, const std::string& options = "") {
  const std::string out = in + ".png";
  std::remove(out.c_str());
  const std::string command =
      "ansilove -q " + options + " -o '" + out + "' '" + in + "' >/dev/null 2>&1";
  png::RgbImage picture;
  std::string error;
  if (std::system(command.c_str()) != 0 || !png::ReadPngRgb(out, picture, error))
    ADD_FAILURE() << command << " drew no picture " << error;
  std::remove(out.c_str());
  return picture;
}

// The dots of two pictures whose colours differ, the first few named.
int DifferingDots(const png::RgbImage& ours, const png::RgbImage& theirs) {
  if (ours.width != theirs.width || ours.height != theirs.height) {
    ADD_FAILURE() << "ansilove drew " << theirs.width << " x " << theirs.height << ", we "
                  << ours.width << " x " << ours.height;
    return -1;
  }
  int differing = 0;
  for (size_t i = 0; i < ours.rgb.size(); i += 3) {
    if (std::equal(ours.rgb.begin() + i, ours.rgb.begin() + i + 3, theirs.rgb.begin() + i))
      continue;
    if (++differing <= 3) {
      const int x = static_cast<int>(i / 3 % ours.width), y = static_cast<int>(i / 3 / ours.width);
      ADD_FAILURE() << "dot (" << x << ", " << y << ") in cell (" << x / 8 << ", " << y / 16
                    << "): ours " << int{ours.rgb[i]} << "," << int{ours.rgb[i + 1]} << ","
                    << int{ours.rgb[i + 2]} << ", ansilove's " << int{theirs.rgb[i]} << ","
                    << int{theirs.rgb[i + 1]} << "," << int{theirs.rgb[i + 2]};
    }
  }
  return differing;
}

// The drawing with its own font and palette, 8 dots a cell, bit 7 as it says.
png::RgbImage DrawnWithItsFont(const artfiles::Drawing& drawing) {
  render::TextScreen screen;
  screen.cells = drawing.cells.data();
  screen.columns = drawing.width;
  screen.rows = drawing.height;
  screen.font = render::Glyphs{drawing.font.data(), 16};
  screen.cursor.hidden = true;
  screen.cellWidth = 8;
  screen.blink = !drawing.iceColours;
  png::RgbImage picture;
  picture.width = render::ImageWidth(screen);
  picture.height = render::ImageHeight(screen);
  std::vector<uint8_t> indices(static_cast<size_t>(picture.width) * picture.height);
  render::Rasterize(screen, indices.data(), picture.width);
  picture.rgb.resize(indices.size() * 3);
  render::ToRgb(indices.data(), indices.size(), render::PaletteFromDac(drawing.palette->data()),
                picture.rgb.data());
  return picture;
}

// Our cells of `in` as a BIN, drawn by ansilove.
png::RgbImage OurCellsByAnsilove(const artfiles::Drawing& drawing, const std::string& in) {
  const std::string bin = in + ".bin";
  WriteBytes(bin, drawing.cells);
  png::RgbImage picture = Ansilove(bin, "-i -c " + std::to_string(drawing.width));
  std::remove(bin.c_str());
  return picture;
}

// A palette of 64 EGA colours in which none is like another, so that a reader taking the
// wrong entries cannot pass.
Bytes EgaPalette() {
  Bytes palette;
  for (int k = 0; k < 64; ++k)
    palette.insert(palette.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(63 - k),
                                   static_cast<uint8_t>(k * 5 % 64)});
  return palette;
}

Bytes OwnPalette() {
  Bytes palette;
  for (int i = 0; i < 16; ++i)
    palette.insert(palette.end(),
                   {static_cast<uint8_t>(0x3F - 3 * i), static_cast<uint8_t>(i * 11 % 64),
                    static_cast<uint8_t>(i * 4 + 1)});
  return palette;
}

// The cells compressed as iCE Draw compresses them: runs of three or more alike.
Bytes IdfRuns(const std::vector<uint8_t>& cells) {
  Bytes out;
  for (size_t at = 0; at < cells.size();) {
    size_t run = 1;
    while (at + run * 2 < cells.size() && run < 255 && cells[at + run * 2] == cells[at] &&
           cells[at + run * 2 + 1] == cells[at + 1])
      ++run;
    if (run >= 3) {
      out.insert(out.end(),
                 {0x01, 0x00, static_cast<uint8_t>(run), 0x00, cells[at], cells[at + 1]});
      at += run * 2;
    } else {
      out.insert(out.end(), {cells[at], cells[at + 1]});
      at += 2;
    }
  }
  return out;
}

class AnsiloveFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  }
};

TEST_F(AnsiloveFormats, ArtworxWithItsFontAndPalette) {
  const auto font = render_test::PatternFont();
  Bytes file = {1};
  const Bytes palette = EgaPalette();
  file.insert(file.end(), palette.begin(), palette.end());
  file.insert(file.end(), font.begin(), font.end());
  const std::vector<uint8_t> cells = render_test::PatternScreen();
  file.insert(file.end(), cells.begin(), cells.end());
  const std::string in = OutPath("pattern.adf");
  WriteBytes(in, file);
  const artfiles::Drawing drawing = artfiles::ReadDrawing(in);
  EXPECT_EQ(drawing.width, 80);
  EXPECT_EQ(drawing.height, 25);
  EXPECT_EQ(drawing.cells, cells);
  EXPECT_EQ(DifferingDots(DrawnWithItsFont(drawing), Ansilove(in)), 0);
}

TEST_F(AnsiloveFormats, IceDrawWithItsRunsFontAndPalette) {
  const auto font = render_test::PatternFont();
  std::vector<uint8_t> cells = render_test::PatternScreen();
  // Long runs too: a row of one cell, and a run across a row's end.
  for (size_t i = 0; i < 80 * 2 * 3; i += 2) {
    cells[i] = 0xB1;
    cells[i + 1] = 0x9E;
  }
  Bytes file = Text(
      "\x04"
      "1.4");
  for (const uint16_t corner : {0, 0, 79, 24}) artfiles::PutU16(file, corner);
  const Bytes runs = IdfRuns(cells), palette = OwnPalette();
  file.insert(file.end(), runs.begin(), runs.end());
  file.insert(file.end(), font.begin(), font.end());
  file.insert(file.end(), palette.begin(), palette.end());
  const std::string in = OutPath("pattern.idf");
  WriteBytes(in, file);
  const artfiles::Drawing drawing = artfiles::ReadDrawing(in);
  EXPECT_EQ(drawing.cells, cells);
  EXPECT_EQ(DifferingDots(DrawnWithItsFont(drawing), Ansilove(in)), 0);
}

TEST_F(AnsiloveFormats, PcBoardColourCodes) {
  std::string text = "gone after the clear@CLS@";
  // Every attribute once, lines ended by CR LF and by the wrap, a tab.
  const char* hex = "0123456789ABCDEF";
  for (int attribute = 0; attribute < 256; ++attribute) {
    text += std::string("@X") + hex[attribute >> 4] + hex[attribute & 15];
    text += static_cast<char>(0x21 + attribute % 31);  // no '@': ansilove leaves a lone one out
    if (attribute % 64 == 63) text += "\r\n";
  }
  text += "@X1Etab\tafter@X07\r\n";
  text += std::string(100, '=') + "\r\nlast";
  const std::string in = OutPath("codes.pcb");
  WriteBytes(in, Text(text));
  const artfiles::Drawing drawing = artfiles::ReadDrawing(in);
  EXPECT_EQ(drawing.width, 80);
  EXPECT_EQ(drawing.cells[0], '!');
  EXPECT_EQ(DifferingDots(OurCellsByAnsilove(drawing, in), Ansilove(in)), 0);
}

TEST_F(AnsiloveFormats, TundraDrawCommands) {
  // The VGA's own 16 colours, so that the nearest of them is the colour itself.
  const uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const auto colour = [](Bytes& out, uint32_t rgb) {
    out.insert(out.end(), {0, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb)});
  };
  Bytes file = Text("\x18TUNDRA24");
  file.insert(file.end(), {0x06, 'A'});
  colour(file, vga[7]);
  colour(file, vga[0]);
  for (int i = 0; i < 16; ++i) {
    file.insert(file.end(), {0x02, static_cast<uint8_t>('a' + i)});
    colour(file, vga[i]);
    file.insert(file.end(), {0x04, static_cast<uint8_t>('A' + i)});
    colour(file, vga[15 - i]);
    file.insert(file.end(), {0x06, 0xDC});
    colour(file, vga[(i * 5) % 16]);
    colour(file, vga[(i * 3) % 16]);
    file.push_back(0xB1);
  }
  // CR, LF and Ctrl-Z are characters; the text wraps at 80 onto the last row.
  const Bytes rest = Text("\r\n\x1a" + std::string(120, 'w'));
  file.insert(file.end(), rest.begin(), rest.end());
  const std::string in = OutPath("commands.tnd");
  WriteBytes(in, file);
  const artfiles::Drawing drawing = artfiles::ReadDrawing(in);
  EXPECT_EQ(drawing.width, 80);
  EXPECT_EQ(drawing.height, 3);
  EXPECT_EQ(DifferingDots(OurCellsByAnsilove(drawing, in), Ansilove(in)), 0);
}

}  // namespace
