// glowbug-embed: turns the art files into the program's constant data. It reads the two
// drawings (.xb) and the two character sets (.f16), checks that each is whole and has the
// shape the program relies on, and writes one C++ source that defines exactly the bytes the
// program reads: LogoBlock[4000], ScrollTextBlock[1920], TitleFont[4096], TextFont[4096], as
// assets/assets.h declares them. The source includes nothing but assets.h, so that the DOS
// build compiles the very same file.
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/assets.h"
#include "common/artfiles/font_file.h"
#include "common/artfiles/xbin.h"
#include "common/command_line/option_parser.h"
#include "common/files/file_bytes.h"
#include "common/files/file_error.h"
#include "common/files/output_file.h"
#include "common/files/standard_output.h"

namespace {

// The files, by the option that names each; all five are needed.
struct Inputs {
  std::filesystem::path logo, scroll, titleFont, textFont, output;
};

// A drawing the program reads `bytes` of: 80 columns, enough lines, and, when it carries a
// character set, one of 16-row glyphs like the adapter's.
std::vector<uint8_t> DrawingBytes(const std::filesystem::path& path, size_t bytes) {
  const artfiles::XBinImage image = artfiles::ReadXBin(path);
  if (image.width != 80)
    throw files::FileError(path.string(), "the program shows 80 columns; this drawing is " +
                                              std::to_string(image.width) + " wide");
  if (image.cells.size() < bytes)
    throw files::FileError(path.string(), "the program reads its first " +
                                              std::to_string(bytes / 160) + " lines; it has " +
                                              std::to_string(image.height));
  if (!image.font.empty() && (image.fontHeight != 16 || image.font.size() != 4096))
    throw files::FileError(path.string(), "its character set is not 256 glyphs of 16 rows");
  return std::vector<uint8_t>(image.cells.begin(),
                              image.cells.begin() + static_cast<std::ptrdiff_t>(bytes));
}

void Define(std::string& out, const char* name, const char* size, std::span<const uint8_t> bytes) {
  out += "\nconst uint8_t ";
  out += name;
  out += "[";
  out += size;
  out += "] = {";
  char hex[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out += "\n   ";
    std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
    out += hex;
  }
  out += "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-embed");
  Inputs in;
  command_line::OptionParser parser(
      "glowbug-embed",
      "usage: glowbug-embed --logo LogoBlock.xb --scroll ScrollTextBlock.xb\n"
      "                     --title-font TitleFont.f16 --text-font TextFont.f16 -o FILE.cpp\n"
      "Writes FILE.cpp, the program's constant data: the bytes it reads of the two drawings\n"
      "and the two character sets, each checked for the shape the program relies on. Messages\n"
      "go to standard error.\n",
      "Exit code 0, 1 when a file cannot be read, has not the shape the program needs or\n"
      "cannot be written, 2 for a bad command line.\n");
  const auto path = [&parser](const char* name, char letter, const char* value, const char* help,
                              std::filesystem::path& into) {
    parser.Add({name, letter, value, help, [&into](std::string_view v) {
                  into = v;
                  return std::string();
                }});
  };
  path("logo", 0, "FILE.xb", "the logo: an 80-column XBIN of at least 25 lines", in.logo);
  path("scroll", 0, "FILE.xb", "the scroll text: an 80-column XBIN of at least 12 lines",
       in.scroll);
  path("title-font", 0, "FILE.f16", "the hand-drawn character set, 256 glyphs of 16 rows",
       in.titleFont);
  path("text-font", 0, "FILE.f16", "the ordinary character set, 256 glyphs of 16 rows",
       in.textFont);
  path("output", 'o', "FILE.cpp", "the source to write", in.output);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  const std::array<std::pair<const char*, const std::filesystem::path*>, 5> needed = {{
      {"--logo", &in.logo},
      {"--scroll", &in.scroll},
      {"--title-font", &in.titleFont},
      {"--text-font", &in.textFont},
      {"--output", &in.output},
  }};
  for (const auto& [name, given] : needed)
    if (given->empty()) return parser.Refuse(std::string("no ") + name);
  // Written after every input is read, an output that is one of them would destroy it.
  for (const std::filesystem::path* input : {&in.logo, &in.scroll, &in.titleFont, &in.textFont})
    if (files::SameFile(input->string(), in.output.string()))
      return parser.Refuse(files::OutputIsInput(in.output.string(), input->string()));
  try {
    const std::vector<uint8_t> logo = DrawingBytes(in.logo, LogoBytes);
    const std::vector<uint8_t> scroll = DrawingBytes(in.scroll, ScrollTextBytes);
    const artfiles::F16Font title = artfiles::ReadF16(in.titleFont);
    const artfiles::F16Font text = artfiles::ReadF16(in.textFont);

    std::string out = "// Generated by glowbug-embed from " + in.logo.filename().string() + ", " +
                      in.scroll.filename().string() + ", " + in.titleFont.filename().string() +
                      " and " + in.textFont.filename().string() +
                      ": the bytes the program reads of each. Edit the art files, never this one.\n"
                      "#include \"assets/assets.h\"\n";
    Define(out, "LogoBlock", "LogoBytes", logo);
    Define(out, "ScrollTextBlock", "ScrollTextBytes", scroll);
    Define(out, "TitleFont", "FontBytes", title);
    Define(out, "TextFont", "FontBytes", text);
    files::WriteFileBytes(in.output, std::span<const uint8_t>(
                                         reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "glowbug-embed: %s\n", error.what());
    return 1;
  }
  return 0;
}
