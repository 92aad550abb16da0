// SAUCE as the editors leave it, read as ansilove reads it: a FileSize that no longer holds
// (the art changed, the record kept), and a .bin or .ans without the record's width, given
// with --columns here as with ansilove's -c. The drawings are full blocks and spaces in
// colours, so that every cell of ansilove's picture is one colour whatever its font: each
// cell we read is compared with the colour ansilove drew in its place, and the picture's
// size with the rows and columns we read. (A .bin's COMNT block is no case here: ansilove
// draws it as cells, comment text and all, whatever FileSize says; file_formats_test.cpp
// has that record read as SAUCE has it.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/artfiles/drawing_file.h"
#include "common/artfiles/sauce.h"
#include "common/png/png_reader.h"
#include "render/palette.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t FullBlock = 0xDB;

bool HaveAnsilove() {
  return std::system("command -v ansilove >/dev/null 2>&1") == 0;
}

std::string OutPath(const std::string& name) {
  return std::string(GLOWBUG_RENDER_TEST_OUT) + "/" + name;
}

// A cell's colour in the picture: the block's foreground, the space's background.
uint8_t ColourOf(uint8_t character, uint8_t attribute) {
  return character == FullBlock ? attribute & 0x0F : attribute >> 4 & 0x07;
}

// `width` x `height` cells of blocks and spaces, no two neighbours alike.
Bytes Cells(int width, int height) {
  Bytes cells;
  for (int i = 0; i < width * height; ++i) {
    cells.push_back(i % 3 == 0 ? ' ' : FullBlock);
    cells.push_back(static_cast<uint8_t>((i * 5 + i / width) % 16 | ((i / 7) % 8) << 4));
  }
  return cells;
}

// The cells as an editor writes them in ANSI: SGR for each cell, the rows one after another,
// the canvas's width doing the wrapping.
Bytes Ansi(const Bytes& cells) {
  static constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string text;
  for (size_t i = 0; i < cells.size(); i += 2) {
    const uint8_t attribute = cells[i + 1];
    text += "\x1b[0" + std::string(attribute & 0x08 ? ";1" : "") + ";3" +
            std::to_string(AnsiColour[attribute & 7]) + ";4" +
            std::to_string(AnsiColour[attribute >> 4 & 7]) + "m";
    text += static_cast<char>(cells[i]);
  }
  return Bytes(text.begin(), text.end());
}

struct SauceGiven {
  bool present = false;
  uint8_t dataType = 0;
  uint8_t fileType = 0;
  uint16_t width = 0;     // TInfo1 for .ans
  int64_t fileSize = -1;  // -1: the data's length
  std::vector<std::string> comments;
};

Bytes WithSauce(Bytes data, const SauceGiven& given) {
  if (!given.present) return data;
  artfiles::SauceRecord sauce;
  sauce.title = "stale";
  sauce.dataType = given.dataType;
  sauce.fileType = given.fileType;
  sauce.tInfo1 = given.width;
  sauce.comments = given.comments;
  const uint32_t fileSize = given.fileSize < 0 ? static_cast<uint32_t>(data.size())
                                               : static_cast<uint32_t>(given.fileSize);
  const Bytes trailer = artfiles::SauceTrailer(sauce, fileSize);
  data.insert(data.end(), trailer.begin(), trailer.end());
  return data;
}

SauceGiven BinSauce(int width, int64_t fileSize, std::vector<std::string> comments = {}) {
  return SauceGiven{true,
                    artfiles::SauceDataBinaryText,
                    static_cast<uint8_t>(width / 2),
                    0,
                    fileSize,
                    std::move(comments)};
}

SauceGiven AnsSauce(int width, int64_t fileSize) {
  return SauceGiven{true, artfiles::SauceDataCharacter, 1, static_cast<uint16_t>(width), fileSize,
                    {}};
}

struct Case {
  const char* name;
  const char* extension;
  int width, height;
  SauceGiven sauce;
  uint16_t columns;  // --columns, and ansilove's -c; 0: neither
  bool noted;        // we say the FileSize disagrees
};

class AnsiloveSauce : public testing::TestWithParam<Case> {};

TEST_P(AnsiloveSauce, ReadsTheCellsAnsiloveDraws) {
  if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  const Case& c = GetParam();
  const Bytes cells = Cells(c.width, c.height);
  const bool bin = std::string(c.extension) == ".bin";
  const Bytes data = bin ? cells : Ansi(cells);
  const std::string in = OutPath(std::string("ansilove-sauce-") + c.name + c.extension);
  const std::string out = in + ".png";
  {
    const Bytes file = WithSauce(data, c.sauce);
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  const artfiles::Drawing drawing = artfiles::ReadDrawing(in, c.columns);
  EXPECT_EQ(drawing.width, c.width);
  EXPECT_EQ(drawing.height, c.height);
  EXPECT_EQ(drawing.notes.size(), c.noted ? 1u : 0u);
  if (c.noted && !drawing.notes.empty()) {
    EXPECT_NE(drawing.notes[0].find("its SAUCE record gives FileSize"), std::string::npos)
        << drawing.notes[0];
  }

  // ansilove takes a .bin's and an .ans's width from -c only.
  const int columns = c.columns != 0 ? c.columns : c.width;
  const std::string command = "ansilove -q -c " + std::to_string(columns) + " -o '" + out + "' '" +
                              in + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  png::RgbImage picture;
  std::string error;
  ASSERT_TRUE(png::ReadPngRgb(out, picture, error)) << error;
  ASSERT_EQ(picture.width, drawing.width * 8);
  ASSERT_EQ(picture.height, drawing.height * 16);
  int differing = 0;
  for (int row = 0; row < drawing.height; ++row)
    for (int column = 0; column < drawing.width; ++column) {
      const size_t at = (static_cast<size_t>(row) * drawing.width + column) * 2;
      const render::Rgb ours =
          render::DefaultPalette()[ColourOf(drawing.cells[at], drawing.cells[at + 1])];
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          const size_t dot =
              (static_cast<size_t>(row * 16 + y) * picture.width + column * 8 + x) * 3;
          const render::Rgb theirs{picture.rgb[dot], picture.rgb[dot + 1], picture.rgb[dot + 2]};
          if (!(theirs == ours) && differing++ < 5)
            ADD_FAILURE() << "cell " << column << "," << row << " dot " << x << "," << y;
        }
    }
  EXPECT_EQ(differing, 0);
  if (differing == 0) {
    std::filesystem::remove(in);
    std::filesystem::remove(out);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EditorsLeftIt, AnsiloveSauce,
    testing::Values(Case{"bin-filesize-larger", ".bin", 80, 4, BinSauce(80, 99999), 0, true},
                    Case{"bin-filesize-smaller", ".bin", 80, 4, BinSauce(80, 160), 0, true},
                    Case{"bin-filesize-agrees", ".bin", 80, 2, BinSauce(80, -1), 0, false},
                    Case{"ans-filesize-larger", ".ans", 80, 3, AnsSauce(80, 99999), 0, true},
                    Case{"ans-filesize-smaller", ".ans", 40, 5, AnsSauce(40, 30), 0, true},
                    Case{"bin-without-sauce-by-columns", ".bin", 80, 6, SauceGiven{}, 80, false},
                    Case{"bin-without-sauce-wide", ".bin", 320, 2, SauceGiven{}, 320, false},
                    Case{"ans-without-sauce-by-columns", ".ans", 40, 4, SauceGiven{}, 40, false}),
    [](const auto& p) {
      std::string name;
      for (const char* ch = p.param.name; *ch; ++ch) name += *ch == '-' ? '_' : *ch;
      return name;
    });

}  // namespace
