// The show fuzzer's input: a show file, then the bytes of each file beside it, apart by a
// separator no show file or drawing is likely to hold; shared by the fuzzer and its seeds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

constexpr std::string_view ShowFuzzSeparator = "\n\x01\x02=FILE=\x02\x01\n";
constexpr std::array<const char*, 7> ShowFuzzFiles = {
    "logo.ans", "logo.xb", "banner.ans", "banner.bin", "font.f16", "font.psf", "credits.txt"};

inline std::vector<std::string> SplitShowInput(std::string_view input) {
  std::vector<std::string> sections;
  for (;;) {
    const size_t at = input.find(ShowFuzzSeparator);
    sections.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) return sections;
    input.remove_prefix(at + ShowFuzzSeparator.size());
  }
}

inline std::string JoinShowInput(const std::vector<std::string>& sections) {
  std::string input;
  for (size_t i = 0; i < sections.size(); ++i)
    input += (i == 0 ? "" : std::string(ShowFuzzSeparator)) + sections[i];
  return input;
}

}  // namespace fuzz
