// Palette PNG files written by common/png and read back as RGB through libpng.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/png/palette_png.h"
#include "common/png/png_reader.h"
#include "render/palette.h"
#include "tests/support/monitor_rows.h"

namespace {

// The folder is a string macro set outside this source. Nothing here creates it, so it must exist
// before the tests run.
std::string OutPath(const char* name) {
  return std::string(GLOWBUG_RENDER_TEST_OUT) + "/" + name;
}

TEST(Png, WritesAPaletteImageThatReadsBackAsItsColoursScaled) {
  const int width = 5, height = 3, stride = 7;
  // The stride is two bytes wider than the picture, and those two bytes keep EEh on each line.
  // That is no index into 16 colours, so a writer that took the lines as packed would give itself
  // away.
  std::vector<uint8_t> indices(stride * height, 0xEE);
  for (int y = 0; y < height; ++y) {
    // The 15 dots get the indices 0 to 14, each once, so a dot written in the wrong place carries
    // the wrong index. The last one, x = 4 and y = 2, is 14.
    for (int x = 0; x < width; ++x)
      indices[y * stride + x] = static_cast<uint8_t>((x + 5 * y) % 16);
  }
  const std::string path = OutPath("png-roundtrip.png");
  std::string error;
  ASSERT_TRUE(png::WritePalettePng(path, indices.data(), width, height, stride,
                                   render::DefaultPalette(), 3, error))
      << error;

  // Colour type 3 (palette) in the header chunk, byte 25 of the file.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Signature 8, chunk length 4, type 4, width 4, height 4 and depth 1 make 25 bytes, so the
  // colour type is the 26th and last byte read.
  uint8_t head[26];
  ASSERT_EQ(std::fread(head, 1, sizeof head, file), sizeof head);
  std::fclose(file);
  EXPECT_EQ(head[25], 3) << "not a palette PNG";

  png::RgbImage image;
  ASSERT_TRUE(png::ReadPngRgb(path, image, error)) << error;
  ASSERT_EQ(image.width, 15);
  ASSERT_EQ(image.height, 9);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Each source dot became a 3 x 3 square, so dividing by 3 finds it again: (14, 8) goes back
      // to (4, 2), at 2 * 7 + 4 = 18 in the padded index buffer.
      const render::Rgb& want = render::DefaultPalette()[indices[(y / 3) * stride + x / 3]];
      const uint8_t* got = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      ASSERT_EQ(got[0], want.r) << x << "," << y;
      ASSERT_EQ(got[1], want.g) << x << "," << y;
      ASSERT_EQ(got[2], want.b) << x << "," << y;
    }
  }
}

// The 4:3 shape written straight from 400 source lines: each line's colours on the lines the
// nearest-line rule gives it, with no colour added (a palette PNG, 4 bits a dot).
TEST(Png, StretchedLinesLandWhereTheMonitorShapePutsThem) {
  const int width = 3, height = 400;
  std::vector<uint8_t> indices(width * height);
  for (int y = 0; y < height; ++y) {
    indices[y * width] = static_cast<uint8_t>(y % 16);
    indices[y * width + 1] = static_cast<uint8_t>(y / 16 % 16);
    indices[y * width + 2] = static_cast<uint8_t>(y / 256);
  }
  const std::string path = OutPath("png-monitor.png");
  std::string error;
  // The last argument asks for 540 lines outright. The scale of 2 then shows only across, 3 dots
  // to 6; it would have made 800 lines of the 400.
  ASSERT_TRUE(png::WritePalettePng(path, indices.data(), width, height, width,
                                   render::DefaultPalette(), 2, error, 540))
      << error;
  png::RgbImage image;
  ASSERT_TRUE(png::ReadPngRgb(path, image, error)) << error;
  ASSERT_EQ(image.width, 6);
  ASSERT_EQ(image.height, 540);
  for (const testing_support::MonitorRow& row : testing_support::MonitorRows540()) {
    for (const int line : row.lines) {
      for (int x = 0; x < image.width; ++x) {
        const render::Rgb& want = render::DefaultPalette()[indices[row.source * width + x / 2]];
        const uint8_t* got = &image.rgb[(static_cast<size_t>(line) * image.width + x) * 3];
        ASSERT_EQ(got[0], want.r) << row.source << " at " << line << "," << x;
        ASSERT_EQ(got[1], want.g) << row.source << " at " << line << "," << x;
        ASSERT_EQ(got[2], want.b) << row.source << " at " << line << "," << x;
      }
    }
  }
}

// The chunks' types in file order, from the signature's end; empty where a length runs past
// the end.
std::vector<std::string> ChunkTypes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces are the end iterator. A file that can't be opened gives no bytes, and so an
  // empty list.
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> types;
  // A chunk is at least 12 bytes: length, type and checksum, 4 each. The 13 data bytes of IHDR
  // take `at` from 8 to 33. Fewer than 12 bytes left over end the walk quietly.
  for (size_t at = 8; at + 12 <= file.size();) {
    const size_t length = size_t{file[at]} << 24 | size_t{file[at + 1]} << 16 |
                          size_t{file[at + 2]} << 8 | file[at + 3];
    // A list cut short could look like a sound file, so a length that overruns drops all of it,
    // and the caller's size check then fails.
    if (at + 12 + length > file.size()) return {};
    types.emplace_back(reinterpret_cast<const char*>(&file[at + 4]), 4);
    at += 12 + length;
  }
  return types;
}

TEST(Png, APictureLargerThanOneIdatChunkIsWrittenInSeveralAndReadsBackWhole) {
  // Noise does not deflate: some 1.2 MB of lines make more than one of the writer's 1 MiB
  // IDAT chunks, and the odd width leaves half a byte at each line's end.
  const int width = 2047, height = 1200;
  // The fixed seed gives the same noise on each run. A line packs to 1024 bytes and a filter byte,
  // so 1200 lines are 1,230,000 bytes, more than the 1,048,576 of one chunk.
  std::mt19937 rng(7);
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
  for (uint8_t& dot : indices) dot = static_cast<uint8_t>(rng() & 0x0F);
  const std::string path = OutPath("png-several-idat.png");
  std::string error;
  ASSERT_TRUE(png::WritePalettePng(path, indices.data(), width, height, width,
                                   render::DefaultPalette(), 1, error))
      << error;
  const std::vector<std::string> types = ChunkTypes(path);
  // IHDR, PLTE, two IDAT and IEND are the least that will do. This has to stop the test, as the
  // lines below index into the list.
  ASSERT_GE(types.size(), 5u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types[1], "PLTE");
  EXPECT_EQ(types.back(), "IEND");
  // With the first two and the last chunk known, this count means that all the others are IDAT,
  // with nothing between them.
  EXPECT_EQ(std::count(types.begin(), types.end(), "IDAT"), static_cast<long>(types.size() - 3));

  png::RgbImage image;
  ASSERT_TRUE(png::ReadPngRgb(path, image, error)) << error;
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);
  size_t wrong = 0;
  for (size_t i = 0; i < indices.size(); ++i) {
    const render::Rgb& want = render::DefaultPalette()[indices[i]];
    // A dot counts once however many of its channels differ. Counting keeps a bad picture to one
    // message instead of up to 2,456,400.
    wrong += image.rgb[3 * i] != want.r || image.rgb[3 * i + 1] != want.g ||
             image.rgb[3 * i + 2] != want.b;
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(Png, FailuresNameTheFile) {
  const uint8_t dot = 0;
  std::string error;
  const std::string nowhere = OutPath("no-such-folder/out.png");
  // The missing folder is what makes the write fail.
  EXPECT_FALSE(png::WritePalettePng(nowhere, &dot, 1, 1, 1, render::DefaultPalette(), 1, error));
  EXPECT_NE(error.find(nowhere), std::string::npos) << error;

  const std::string notPng = OutPath("not-a-png.png");
  std::FILE* file = std::fopen(notPng.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("XBIN is not PNG", file);
  std::fclose(file);
  png::RgbImage image;
  error.clear();
  EXPECT_FALSE(png::ReadPngRgb(notPng, image, error));
  EXPECT_NE(error.find(notPng), std::string::npos) << error;
}

}  // namespace
