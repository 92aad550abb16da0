// libFuzzer: a show file and the files it names, read as glowbug-make and the kit's page read
// them, then made into the .COM and the page. The input is the show file, then each part's
// bytes after a separator (ShowFuzzSeparator), written as logo.ans, logo.xb, banner.ans,
// banner.bin, font.f16, font.psf and credits.txt beside it. What must hold:
//   - a show that cannot be made is one message on one line, nothing a terminal acts on;
//   - a show that can is the program image changed only at its data places (GLOWBUG_FUZZ_PARTS
//     names the build folder holding the image's parts), and, packed into the .COM and unpacked
//     again, that image; the page carries the show's data;
//   - nothing outside the show file's folder is read (a part there would be refused).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/utf8.h"
#include "common/make/dos_program.h"
#include "common/make/page_file.h"
#include "common/pack/lz_gamma.h"
#include "common/show/show_data.h"
#include "common/show/show_reader.h"
#include "tests/fuzz/show_fuzz_input.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// One line, well-formed UTF-8, no control character.
bool Shown(const std::string& text) {
  const auto* at = reinterpret_cast<const uint8_t*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    int length = 0;
    const char32_t point = files::DecodeUtf8(at, end, length);
    if (point == files::NotUtf8 || point < 0x20 || (point >= 0x7F && point <= 0x9F)) return false;
    at += length;
  }
  return true;
}

std::filesystem::path Folder;

void RemoveFolder() {
  std::error_code error;
  std::filesystem::remove_all(Folder, error);
}

const std::optional<make::DosParts>& Parts() {
  static const std::optional<make::DosParts> parts = []() -> std::optional<make::DosParts> {
    const char* folder = std::getenv("GLOWBUG_FUZZ_PARTS");
    if (folder == nullptr) return std::nullopt;
    return make::ReadDosParts(folder);
  }();
  return parts;
}

// The built page's one thing the show goes into, as a stand-in for the whole page.
constexpr std::string_view Page =
    "<!doctype html><meta name=\"glowbug-show\" content=\"\"><script></script>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "glowbug-show-fuzz.XXXXXX").string();
  Check(mkdtemp(pattern.data()) != nullptr);
  Folder = pattern;
  std::filesystem::create_directories(Folder / "show");
  std::atexit(RemoveFolder);
  Parts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> sections =
      fuzz::SplitShowInput(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::filesystem::path show = Folder / "show";
  for (size_t i = 0; i < fuzz::ShowFuzzFiles.size(); ++i) {
    const std::filesystem::path path = show / fuzz::ShowFuzzFiles[i];
    if (i + 1 < sections.size()) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << sections[i + 1];
    } else {
      std::error_code error;
      std::filesystem::remove(path, error);
    }
  }
  std::ofstream(show / "fuzz.show", std::ios::binary | std::ios::trunc) << sections[0];
  // A file outside the folder that a show file may try to reach.
  std::ofstream(Folder / "secret.txt", std::ios::trunc) << "secret\n";

  command_line::ShowFiles files;
  files.show = (show / "fuzz.show").string();
  show::Show made;
  try {
    made = show::ReadShow(files);
  } catch (const std::exception& error) {
    const std::string message = error.what();
    Check(!message.empty() && Shown(message));
    return 0;
  }
  for (const std::string& note : made.notes) Check(Shown(note));
  // The secret's one line cannot be among the credits.
  for (const auto& line : made.creditLines) Check(std::string_view(line.data(), 6) != "secret");

  const std::string page = make::ShowPage(std::string(Page), made);
  if (!show::SameData(made, show::BuiltInShow()))
    Check(page.find(make::Base64(show::ShowData(made))) != std::string::npos);
  if (const std::optional<make::DosParts>& parts = Parts()) {
    // The show's bytes go only where the image's places are; the rest is the image as built.
    const std::vector<uint8_t> image = make::ShowImage(*parts, made);
    Check(image.size() == parts->image.size());
    std::vector<bool> placed(image.size(), false);
    for (const make::DataPlace& place : parts->places)
      for (uint32_t i = 0; i < place.size && place.offset + i < placed.size(); ++i)
        placed[place.offset + i] = true;
    for (size_t i = 0; i < image.size(); ++i) Check(placed[i] || image[i] == parts->image[i]);
    // Packing is the costly step (an optimal parse): one input in sixteen goes through it and
    // back through the unpacker's decoder.
    if ((static_cast<uint32_t>(size * 2654435761u) >> 28) != 0) return 0;
    std::vector<uint8_t> com;
    try {
      com = make::MakeCom(*parts, made);
    } catch (const std::exception& error) {
      Check(Shown(error.what()));
      return 0;
    }
    Check(com.size() > parts->unpacker.size() && com.size() <= 0xFF00);
    const std::vector<uint8_t> packed(
        com.begin() + static_cast<std::ptrdiff_t>(parts->unpacker.size()), com.end());
    std::vector<uint8_t> unpacked;
    Check(pack::LzUnpack(packed, 0x10000, unpacked));
    Check(unpacked == image);
  }
  return 0;
}
