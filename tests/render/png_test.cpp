// Palette PNG files out and RGB back, through libpng.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/png/png_image.h"
#include "render/palette.h"

namespace {

std::string OutPath(const char* name) {
  return std::string(GLOWBUG_RENDER_TEST_OUT) + "/" + name;
}

TEST(Png, WritesAPaletteImageThatReadsBackAsItsColoursScaled) {
  const int width = 5, height = 3, stride = 7;
  std::vector<uint8_t> indices(stride * height, 0xEE);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      indices[y * stride + x] = static_cast<uint8_t>((x + 5 * y) % 16);
  }
  const std::string path = OutPath("png-roundtrip.png");
  std::string error;
  ASSERT_TRUE(render::WritePalettePng(path, indices.data(), width, height, stride,
                                      render::DefaultPalette(), 3, error))
      << error;

  // Colour type 3 (palette) in the header chunk, byte 25 of the file.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  uint8_t head[26];
  ASSERT_EQ(std::fread(head, 1, sizeof head, file), sizeof head);
  std::fclose(file);
  EXPECT_EQ(head[25], 3) << "not a palette PNG";

  render::RgbImage image;
  ASSERT_TRUE(render::ReadPngRgb(path, image, error)) << error;
  ASSERT_EQ(image.width, 15);
  ASSERT_EQ(image.height, 9);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const render::Rgb& want = render::DefaultPalette()[indices[(y / 3) * stride + x / 3]];
      const uint8_t* got = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      ASSERT_EQ(got[0], want.r) << x << "," << y;
      ASSERT_EQ(got[1], want.g) << x << "," << y;
      ASSERT_EQ(got[2], want.b) << x << "," << y;
    }
  }
}

TEST(Png, FailuresNameTheFile) {
  const uint8_t dot = 0;
  std::string error;
  const std::string nowhere = OutPath("no-such-folder/out.png");
  EXPECT_FALSE(render::WritePalettePng(nowhere, &dot, 1, 1, 1, render::DefaultPalette(), 1, error));
  EXPECT_NE(error.find(nowhere), std::string::npos) << error;

  const std::string notPng = OutPath("not-a-png.png");
  std::FILE* file = std::fopen(notPng.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("XBIN is not PNG", file);
  std::fclose(file);
  render::RgbImage image;
  error.clear();
  EXPECT_FALSE(render::ReadPngRgb(notPng, image, error));
  EXPECT_NE(error.find(notPng), std::string::npos) << error;
}

}  // namespace
