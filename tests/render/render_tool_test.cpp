// glowbug-render from the command line: what it writes and how it refuses bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/png_image.h"
#include "tests/render/render_fixtures.h"

namespace {

std::string OutPath(const std::string& name) {
  return std::string(GLOWBUG_RENDER_TEST_OUT) + "/" + name;
}

struct Result {
  int code;
  std::string output;  // standard error and output together
};

Result RunTool(const std::string& arguments) {
  const std::string command = std::string("'") + GLOWBUG_RENDER_PATH + "' " + arguments + " 2>&1";
  Result result{-1, {}};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[512];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
  const int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

TEST(RenderTool, DrawsACharacterSetAsASheetOfSixteenBySixteen) {
  const auto font = render_test::PatternFont();
  const std::string in = OutPath("tool-pattern.f16");
  WriteBytes(in, std::vector<uint8_t>(font.begin(), font.end()));
  struct Case {
    const char* options;
    int width, height;
  } const cases[] = {{"", 144, 256}, {"--cells 8", 128, 256}, {"--cells 9 --scale 3", 432, 768}};
  for (const Case& c : cases) {
    const std::string out = OutPath("tool-sheet.png");
    std::remove(out.c_str());
    const Result run = RunTool(std::string(c.options) + " '" + in + "' -o '" + out + "'");
    ASSERT_EQ(run.code, 0) << c.options << ": " << run.output;
    render::RgbImage image;
    std::string error;
    ASSERT_TRUE(render::ReadPngRgb(out, image, error)) << error;
    EXPECT_EQ(image.width, c.width) << c.options;
    EXPECT_EQ(image.height, c.height) << c.options;
  }
}

TEST(RenderTool, RefusesBadInputWithAMessage) {
  const std::string shortFont = OutPath("tool-short.f16");
  WriteBytes(shortFont, std::vector<uint8_t>(4095, 0));
  const std::string out = OutPath("tool-refused.png");
  struct Case {
    std::string arguments;
    int code;
    std::string message;
  } const cases[] = {
      {"'" + shortFont + "' -o '" + out + "'", 1, "4095 bytes"},
      {"'" + OutPath("no-such.f16") + "' -o '" + out + "'", 1, "no-such.f16"},
      {"'" + shortFont + ".txt' -o '" + out + "'", 1, ".txt"},
      {"--cells 7 x.f16 -o '" + out + "'", 2, "--cells is 8 or 9"},
      {"--scale 0 x.f16 -o '" + out + "'", 2, "--scale is 1 to 16"},
      {"x.f16", 2, "no -o"},
      {"-o '" + out + "'", 2, "no FILE and no --screen"},
      {"--screen soon -o '" + out + "'", 2, "--screen wants milliseconds"},
      {"--key 100 --screen 5 -o '" + out + "'", 2, "--key wants MS:CODE"},
      {"--rom-font x.f16 y.f16 -o '" + out + "'", 2, "go with --screen"},
  };
  WriteBytes(shortFont + ".txt", {1, 2, 3});
  for (const Case& c : cases) {
    std::remove(out.c_str());
    const Result run = RunTool(c.arguments);
    EXPECT_EQ(run.code, c.code) << c.arguments << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    std::FILE* file = std::fopen(out.c_str(), "rb");
    EXPECT_EQ(file, nullptr) << c.arguments << ": wrote a picture anyway";
    if (file != nullptr) std::fclose(file);
  }
}

}  // namespace
