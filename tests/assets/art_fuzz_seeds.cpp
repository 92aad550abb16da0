// Writes the art fuzzer's seeds into a folder: the hostile files of the tests and the
// program's own drawings and character sets, so that the fuzzer starts from whole files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/assets/hostile_art.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: art_fuzz_seeds ASSETS_FOLDER SEEDS_FOLDER\n");
    return 2;
  }
  const std::filesystem::path assets = argv[1], seeds = argv[2];
  std::filesystem::create_directories(seeds);
  for (const art_test::HostileArt& art : art_test::HostileArtFiles()) {
    std::ofstream out(seeds / art.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(art.bytes.data()),
              static_cast<std::streamsize>(art.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "art_fuzz_seeds: cannot write %s\n", (seeds / art.name).c_str());
      return 1;
    }
  }
  for (const char* name :
       {"LogoBlock.xb", "ScrollTextBlock.xb", "fonts/TextFont.f16", "fonts/TitleFont.f16"}) {
    std::filesystem::copy_file(assets / name, seeds / std::filesystem::path(name).filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  return 0;
}
