// The .ans reader against ansilove's rendering of the same file, dot for dot, with 8-dot
// cells: one small file for each rule of the reading, then files shaped as the editors write
// them. ansilove reads neither SAUCE's width nor its iCE flag for .ans from its command line,
// so each case passes them as -c and -i; it draws PabloDraw's 24-bit colours as they are, so
// those pictures are brought to the nearest of the VGA's 16 before they are compared.
// Our cells are drawn with the program's ordinary set, TextFont, as glowbug-render draws an
// ANSI drawing: the VGA BIOS's 8x16 set. ansilove's own set is the same in the blocks, half
// blocks, shades, box drawing and most letters, but draws 42 glyphs otherwise (letters as
// wide as M and W on seven columns, not eight; 'f' a column to the right; the middle dot a
// row higher); in cells of those codes the dots are compared by colour alone.
// ansilove lacks some of what the PC's ANSI.SYS does (SGR 39 and 49, EL, a CR not before a
// LF, ESC[m as ESC[0m); the cases here keep to what both do, and ansi_file_test.cpp has the
// rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "assets/assets.h"
#include "common/artfiles/ansi_file.h"
#include "common/artfiles/drawing_file.h"
#include "common/artfiles/sauce.h"
#include "common/png/png_reader.h"
#include "common/terminal_text/cp437_unicode.h"
#include "render/palette.h"
#include "render/rasterizer.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool HaveAnsilove() {
  return std::system("command -v ansilove >/dev/null 2>&1") == 0;
}

std::string OutPath(const std::string& name) {
  return std::string(GLOWBUG_RENDER_TEST_OUT) + "/" + name;
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct SauceFields {
  uint16_t width = 0;  // 0: no SAUCE record
  bool ice = false;
  std::vector<std::string> comments;
};

SauceFields Sauce(uint16_t width, bool ice = false, std::vector<std::string> comments = {}) {
  return SauceFields{width, ice, std::move(comments)};
}

Bytes WithSauce(const Bytes& data, const SauceFields& fields) {
  if (fields.width == 0) return data;
  artfiles::SauceRecord sauce;
  sauce.title = "fixture";
  sauce.author = "glowbug";
  sauce.date = "20261225";
  sauce.dataType = artfiles::SauceDataCharacter;
  sauce.fileType = 1;
  sauce.tInfo1 = fields.width;
  sauce.flags = fields.ice ? artfiles::SauceFlagIceColours : 0;
  sauce.comments = fields.comments;
  return data + artfiles::SauceTrailer(sauce, static_cast<uint32_t>(data.size()));
}

// Every character from 20h up, 64 to a line, in cycling colours.
Bytes AllGlyphs() {
  Bytes out;
  for (int code = 0x20; code < 0x100; ++code) {
    if (code % 64 == 0) out = out + Text("\r\n");
    if (code % 8 == 0) out = out + Text("\x1b[" + std::to_string(30 + code / 8 % 8) + "m");
    out.push_back(static_cast<uint8_t>(code == 0x7F ? 0xFE : code));
  }
  return out;
}

Bytes EveryColourPair() {
  Bytes out;
  for (int bold = 0; bold < 2; ++bold)
    for (int bg = 0; bg < 8; ++bg) {
      out = out + Text("\x1b[0" + std::string(bold ? ";1" : "") + ";4" + std::to_string(bg) + "m");
      for (int fg = 0; fg < 8; ++fg) out = out + Text("\x1b[3" + std::to_string(fg) + "m\xdb\xb1o");
      out = out + Text("\x1b[0m\r\n");
    }
  return out;
}

Bytes TallDrawing() {
  Bytes out;
  for (int row = 0; row < 60; ++row)
    out = out + Text("\x1b[" + std::to_string(31 + row % 7) + "m" + "row " + std::to_string(row) +
                     std::string(1, static_cast<char>(0xB0 + row % 3)) + "\r\n");
  return out;
}

// Code page 437 bytes of characters written as Unicode, for drawings readable in the source.
Bytes Cp437(std::u32string_view characters) {
  Bytes out;
  for (const char32_t c : characters) {
    int code = 0x01;
    while (code < 0x100 && terminal::Cp437CodePoint(static_cast<uint8_t>(code)) != c) ++code;
    EXPECT_LT(code, 0x100) << "U+" << std::hex << static_cast<uint32_t>(c);
    out.push_back(static_cast<uint8_t>(code));
  }
  return out;
}

Bytes Sgr(int foreground, int background) {
  return Text("\x1b[0;" + std::string(foreground >= 8 ? "1;" : "") + "3" +
              std::to_string(foreground % 8) + ";4" + std::to_string(background) + "m");
}

// A picture of two dots a cell, drawn as the editors draw it: where the top and bottom
// colours differ, the bright one (a background cannot be bright) is the foreground, of an
// upper half block when on top and of a lower one when below; where both could be either,
// the two forms take turns, so the same shape appears with its colours swapped side by side.
Bytes HalfBlockPicture() {
  constexpr int Columns = 72, Rows = 14;
  const int rings[] = {1, 4, 12, 6, 14, 7, 15, 8, 0};
  const auto dot = [&](int x, int y) {
    const int dx = x - Columns / 2, dy = y - Rows;  // two dots a cell down, one across
    return rings[std::min(8, static_cast<int>(std::sqrt(dx * dx / 4.0 + dy * dy)) / 2)];
  };
  Bytes out;
  for (int row = 0; row < Rows; ++row) {
    for (int column = 0; column < Columns; ++column) {
      const int top = dot(column, 2 * row), bottom = dot(column, 2 * row + 1);
      if (top == bottom) {
        out = out + Sgr(top, 0) + Cp437(U"█");
      } else if (top >= 8 || (bottom < 8 && (column + row) % 2 == 0)) {
        out = out + Sgr(top, bottom) + Cp437(U"▀");
      } else {
        out = out + Sgr(bottom, top) + Cp437(U"▄");
      }
    }
    out = out + Text("\x1b[0m\r\n");
  }
  return out;
}

// A table in double, single and mixed lines, every joint of code page 437 among them, its
// words of letters both sets draw alike.
Bytes BoxDrawing() {
  const std::u32string_view rows[] = {
      U"╔════════╦════════╤════════╗ ┌──────┬──────┐ ╓──────╥──────╖",
      U"║ File   ║ Rows   │ Kind   ║ │ one  │ ten  │ ║ a    ║ b    ║",
      U"╠════════╬════════╪════════╣ ├──────┼──────┤ ╟──────╫──────╢",
      U"║ LOGO   ║ 25     │ ANS    ║ │ ░░░░ │ ▒▒▒▒ │ ║ ▓▓▓▓ ║ ████ ║",
      U"╟────────╫────────┼────────╢ ╞══════╪══════╡ ╙──────╨──────╜",
      U"║ BANNER ║ 3      │ BIN    ║ │      │      │ ╒══════╤══════╕",
      U"╚════════╩════════╧════════╝ └──────┴──────┘ ╘══════╧══════╛",
  };
  Bytes out;
  int colour = 0;
  for (const std::u32string_view row : rows) {
    out = out + Sgr(colour % 2 ? 11 : 15, 1 + colour % 3) + Cp437(row) + Text("\x1b[0m\r\n");
    ++colour;
  }
  return out;
}

// Shaded ramps: light to dark and back in every shade, over black and over colours, and the
// half blocks that end a ramp as artists end them.
Bytes ShadeRamps() {
  const struct {
    int foreground, background;
  } pairs[] = {{15, 0}, {7, 0}, {8, 0}, {14, 4}, {9, 1}, {15, 7}, {0, 7}, {12, 6}};
  Bytes out;
  for (const auto& pair : pairs) {
    out = out + Sgr(pair.foreground, pair.background) +
          Cp437(U"  ░░░▒▒▒▓▓▓███▓▓▓▒▒▒░░░  ░▒▓█▓▒░ ▄▄▀▀▌▐ ░▒▓") + Sgr(pair.background, 0) +
          Cp437(U"▀▄█") + Text("\x1b[0m\r\n");
  }
  return out;
}

struct Case {
  const char* name;
  Bytes data;
  SauceFields sauce;
  bool trueColours = false;
};

std::vector<Case> Cases() {
  return {
      {"sgr-colours", EveryColourPair(), {}},
      {"sgr-reset", Text("\x1b[1;33;44mbright\x1b[0m plain \x1b[5;32;45mgreen\x1b[0mreset"), {}},
      {"sgr-bold-after-colour", Text("\x1b[31mred \x1b[1mbright red \x1b[34mbright blue"), {}},
      {"sgr-blink-off", Text("\x1b[5;41;37mblink\x1b[0m \x1b[5;1;46;30mmore"), Sauce(80)},
      {"sgr-blink-ice", Text("\x1b[5;41;37mbright bg\x1b[0m \x1b[5;1;46;30mmore"), Sauce(80, true)},
      {"sgr-inverse",
       Text("\x1b[33;44mplain\x1b[7minverse\x1b[0;7mdefault inverse\x1b[0;1;31;44;7mbright"
            "\x1b[0;5;31;44;7mblink"),
       {}},
      {"cursor-moves",
       Text("start\x1b[2Bdown\x1b[Aup\x1b[5Cright\x1b[3Dleft\x1b[9Aclamped\x1b[99Cedge"),
       {}},
      {"cursor-position", Text("\x1b[5;10Hat 5,10\x1b[2;3fat 2,3\x1b[Hhome\x1b[7;Hrow7"), {}},
      {"save-restore", Text("one\x1b[s\x1b[3;20Hfar\x1b[utwo"), {}},
      {"erase-display", Text("gone gone gone\r\n\x1b[2Jkept\r\nkept too"), {}},
      {"cr-lf-tab", Text("a\tb\tc\r\nline\r\n\ttab first\nafter a lone lf"), {}},
      {"wrap-80", Text(std::string(85, 'w') + "\r\n" + std::string(80, 'e') + "\r\nnext"), {}},
      {"wrap-sauce-width", Text(std::string(50, 'n') + "\r\n" + std::string(40, 'x') + "next"),
       Sauce(40)},
      {"ctrl-z-ends",
       Text("drawn\r\n\x1a"
            "after the end"),
       {}},
      {"control-glyphs",
       Text("\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16"
            "\x17\x18\x19\x1c\x1d\x1e\x1f"),
       {}},
      {"unknown-sequences", Text("a\x1b[?7hb\x1b[=1hc\x1b[!pd"), {}},
      {"all-glyphs", AllGlyphs(), {}},
      // As the editors write them.
      {"pablodraw-24-bit",
       Text("\x1b[0m\x1b[1;255;85;85t\x1b[0;0;0;170tred on blue \x1b[1;250;250;90t"
            "\x1b[0;170;85;0tyellow on brown \x1b[1;10;10;10t\x1b[0;85;255;255tnear black"),
       Sauce(80, true), true},
      {"sauce-comments", Text("\x1b[0;1;37mcommented\x1b[0m\r\n"),
       Sauce(80, false, {"a comment", "two"})},
      {"ice-on", EveryColourPair() + Text("\x1b[5;47;30mbright\x1b[0m"), Sauce(80, true)},
      {"ice-off", EveryColourPair() + Text("\x1b[5;47;30mblinks\x1b[0m"), Sauce(80, false)},
      {"taller-than-a-screen", TallDrawing(), Sauce(80)},
      // Real-looking art, where a glyph that is not the VGA's shows.
      {"half-block-picture", HalfBlockPicture(), Sauce(80)},
      {"box-drawing", BoxDrawing(), Sauce(80)},
      {"shade-ramps", ShadeRamps(), {}},
  };
}

std::array<uint8_t, 3> VgaRgb(uint8_t index) {
  const render::Rgb colour = render::DefaultPalette()[index];
  return {colour.r, colour.g, colour.b};
}

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

class AnsiloveAns : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  }
};

// The codes whose glyphs differ between ansilove's set and the VGA BIOS's (SeaBIOS's, which
// DOSBox's and Bochs's VGA BIOS share), measured on ansilove 4.1.
constexpr uint8_t OtherGlyphs[] = {0x1D, 0x30, 0x4D, 0x54, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x60, 0x66,
                                   0x6D, 0x76, 0x77, 0x78, 0x7C, 0x7E, 0x80, 0x87, 0x8F, 0x90, 0x91,
                                   0x9B, 0x9D, 0x9E, 0x9F, 0xA6, 0xA7, 0xAB, 0xAC, 0xE3, 0xE4, 0xE6,
                                   0xE8, 0xE9, 0xF1, 0xF5, 0xF6, 0xFA, 0xFC, 0xFD, 0xFE};

bool DrawnOtherwise(uint8_t code) {
  return std::find(std::begin(OtherGlyphs), std::end(OtherGlyphs), code) != std::end(OtherGlyphs);
}

// Draws the .ans file `in` both ways; returns the dots whose colours differ (-1 when there
// is no picture to compare), naming the first few.
int DifferingDots(const std::string& in, const std::string& name, bool trueColours) {
  const std::string theirs = OutPath("ansilove-ans-" + name + ".png");
  std::remove(theirs.c_str());
  const artfiles::Drawing drawing = artfiles::ReadDrawing(in);
  const std::string command = std::string("ansilove -q ") + (drawing.iceColours ? "-i " : "") +
                              "-c " + std::to_string(drawing.width) + " -o '" + theirs + "' '" +
                              in + "'";
  png::RgbImage picture;
  std::string error;
  if (!Run(command) || !png::ReadPngRgb(theirs, picture, error)) {
    ADD_FAILURE() << command << " drew no picture " << error;
    return -1;
  }
  render::TextScreen screen;
  screen.cells = drawing.cells.data();
  screen.columns = drawing.width;
  screen.rows = drawing.height;
  screen.font = render::Glyphs{TextFont, 16};
  screen.cursor.hidden = true;
  screen.cellWidth = 8;
  screen.blink = !drawing.iceColours;
  const int width = render::ImageWidth(screen), height = render::ImageHeight(screen);
  if (picture.width != width || picture.height != height) {
    ADD_FAILURE() << "ansilove drew " << picture.width << " x " << picture.height << ", we draw "
                  << width << " x " << height << ": see " << theirs;
    return -1;
  }
  std::vector<uint8_t> ours(static_cast<size_t>(width) * height);
  render::Rasterize(screen, ours.data(), width);
  // A dot's colour in our picture: the drawing's own as the DAC holds them (6 bits), else the
  // VGA's.
  const auto ourColour = [&](uint8_t index) {
    std::array<uint8_t, 3> rgb = VgaRgb(index);
    if (drawing.palette)
      for (size_t c = 0; c < 3; ++c) rgb[c] = (*drawing.palette)[3 * index + c];
    return rgb;
  };
  // A cell's colours in our picture: its foreground where a dot is lit, its background.
  const auto cellColours = [&](int x, int y) {
    std::vector<std::array<uint8_t, 3>> colours;
    for (int row = y / 16 * 16; row < y / 16 * 16 + 16; ++row)
      for (int dot = x / 8 * 8; dot < x / 8 * 8 + 8; ++dot)
        colours.push_back(ourColour(ours[static_cast<size_t>(row) * width + dot]));
    return colours;
  };
  int differing = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const uint8_t* b = &picture.rgb[3 * i];
    std::array<uint8_t, 3> theirsRgb = trueColours && !drawing.palette
                                           ? VgaRgb(artfiles::NearestVgaColour(b[0], b[1], b[2]))
                                           : std::array<uint8_t, 3>{b[0], b[1], b[2]};
    const std::array<uint8_t, 3> oursRgb = ourColour(ours[i]);
    // The drawing's own colours are 6 bits of ansilove's 8.
    if (drawing.palette)
      for (size_t c = 0; c < 3; ++c) theirsRgb[c] = static_cast<uint8_t>(theirsRgb[c] >> 2);
    if (oursRgb == theirsRgb) continue;
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    if (DrawnOtherwise(drawing.cells[2 * (static_cast<size_t>(y / 16) * drawing.width + x / 8)])) {
      const auto colours = cellColours(x, y);
      if (std::find(colours.begin(), colours.end(), theirsRgb) != colours.end()) continue;
    }
    if (++differing <= 3) {
      ADD_FAILURE() << "dot (" << x << ", " << y << ") in cell (" << x / 8 << ", " << y / 16
                    << "): ours " << int{oursRgb[0]} << "," << int{oursRgb[1]} << ","
                    << int{oursRgb[2]} << ", ansilove's " << int{theirsRgb[0]} << ","
                    << int{theirsRgb[1]} << "," << int{theirsRgb[2]};
    }
  }
  if (differing != 0)
    ADD_FAILURE() << differing << " dots differ: see " << in << " and ansilove's " << theirs;
  return differing;
}

TEST_F(AnsiloveAns, EachRuleDrawsAsAnsiloveDrawsIt) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string in = OutPath(std::string("ans-") + c.name + ".ans");
    WriteBytes(in, WithSauce(c.data, c.sauce));
    EXPECT_EQ(artfiles::ReadDrawing(in).iceColours, c.sauce.ice);
    EXPECT_EQ(DifferingDots(in, c.name, c.trueColours), 0);
  }
}

// The example show's drawings: whole rows without CR LF, as the editors save them.
TEST_F(AnsiloveAns, TheExampleShowLooksTheSame) {
  for (const char* name : {"logo", "banner"}) {
    SCOPED_TRACE(name);
    const std::string in = std::string(GLOWBUG_EXAMPLES_DIR) + "/show/" + name + ".ans";
    EXPECT_EQ(DifferingDots(in, std::string("example-") + name, false), 0);
  }
}

}  // namespace
