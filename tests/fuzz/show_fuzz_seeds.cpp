// Writes the show fuzzer's seeds into a folder: the example show whole, and show files as a
// hostile or careless hand writes them (paths out of the folder, a byte-order mark, UTF-16,
// a name twice, standard input), with the costly drawing and the lying font of the art tests.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/assets/hostile_art.h"
#include "tests/fuzz/show_fuzz_input.h"

namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Hostile(const std::string& name) {
  for (const art_test::HostileArt& art : art_test::HostileArtFiles())
    if (art.name == name) return std::string(art.bytes.begin(), art.bytes.end());
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: show_fuzz_seeds EXAMPLE_SHOW_FOLDER SEEDS_FOLDER\n");
    return 2;
  }
  const std::filesystem::path examples = argv[1], seeds = argv[2];
  std::filesystem::create_directories(seeds);
  const std::string logo = Read(examples / "logo.ans"), banner = Read(examples / "banner.ans"),
                    credits = Read(examples / "credits.txt");
  // Sections: the show file, then logo.ans, logo.xb, banner.ans, banner.bin, font.f16,
  // font.psf, credits.txt.
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"example",
       {"logo = logo.ans\nbanner = banner.ans\ncredits = credits.txt\nrows = 3\n", logo, "", banner,
        "", "", "", credits}},
      {"two-rows", {"# two rows\nbanner = banner.ans\nrows = 2\n", "", "", banner}},
      {"outside",
       {"\xEF\xBB\xBF"
        "credits = ../secret.txt\nlogo = /etc/hostname\n"}},
      {"twice", {"rows = 2\nrows = 3\nlogo = -\nbanner =\n"}},
      {"utf16", {std::string("\xFF\xFEl\0o\0g\0o\0", 10)}},
      {"slow-logo", {"logo = logo.ans\n", Hostile("clear_and_jump.ans")}},
      {"lying-font", {"font = font.psf\n", "", "", "", "", "", Hostile("glyphs_claimed.psf")}},
      {"credits",
       {"credits = credits.txt\n", "", "", "", "", "", "",
        "ok\n\xC1\x81\xED\xA0\x80\x1b]0;title\x07\n"}},
  };
  for (const auto& [name, sections] : cases) {
    std::ofstream out(seeds / name, std::ios::binary | std::ios::trunc);
    out << fuzz::JoinShowInput(sections);
    if (!out) {
      std::fprintf(stderr, "show_fuzz_seeds: cannot write %s\n", (seeds / name).c_str());
      return 1;
    }
  }
  return 0;
}
