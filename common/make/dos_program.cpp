/*
 * Turns a show into a DOS .COM by overwriting data inside a program image built beforehand.
 * ReadDosParts loads the unpacker, the image and a text list of places, and checks each place's
 * size against the built-in show's block of that name. ShowImage then copies a show's blocks over
 * those places, and MakeCom packs the result behind the unpacker. ShowBytes serves both steps, so
 * the size that is checked and the bytes that are written come from the same code.
 */
#include "common/make/dos_program.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/files/file_bytes.h"
#include "common/files/file_error.h"
#include "common/pack/packed_com.h"

namespace make {

namespace {

constexpr size_t MostComBytes = 0x10000;

// The block a place's name stands for, as raw bytes. A new block needs a branch here and an entry
// in ReadDosParts's needed list.
std::vector<uint8_t> ShowBytes(const show::Show& show, const std::string& name) {
  if (name == "LogoBlock") return {show.logo.begin(), show.logo.end()};
  if (name == "ScrollTextBlock") return {show.scrollText.begin(), show.scrollText.end()};
  if (name == "TitleFont") return {show.titleFont.begin(), show.titleFont.end()};
  if (name == "ScrollRows") {
    // Low byte first, as the 8086 stores a word: 3 rows give 03 00.
    const auto rows = static_cast<uint16_t>(show.scrollRows);
    return {static_cast<uint8_t>(rows & 0xFF), static_cast<uint8_t>(rows >> 8)};
  }
  if (name == "ShowLook") {
    const auto look = show::ImageLook(show.look);
    return {look.begin(), look.end()};
  }
  if (name == "CreditLines") {
    std::vector<uint8_t> bytes;
    for (const auto& line : show.creditLines) bytes.insert(bytes.end(), line.begin(), line.end());
    return bytes;
  }
  throw std::invalid_argument("no show data is called " + name);
}

}  // namespace

DosParts ReadDosParts(const std::filesystem::path& folder) {
  DosParts parts;
  parts.unpacker = files::ReadFileBytes(folder / "UNPACKER.BIN", MostComBytes, "the unpacker");
  parts.image = files::ReadFileBytes(folder / "GLOWUNP.COM", MostComBytes, "a program image");
  const std::filesystem::path placesPath = folder / "GLOWUNP.places";
  const std::vector<uint8_t> text =
      files::ReadFileBytes(placesPath, 4096, "the program's data places");
  // Words apart by white space, read by hand: <sstream> would bring the locales into the
  // kit's page.
  const std::string words(text.begin(), text.end());
  size_t at = 0;
  // At the end of the text `at` becomes npos and stays so, which makes each later call fail too.
  const auto word = [&](std::string& out) {
    at = words.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos) return false;
    const size_t end = std::min(words.find_first_of(" \t\r\n", at), words.size());
    out = words.substr(at, end - at);
    at = end;
    return true;
  };
  const auto number = [&](uint64_t& out) {
    std::string digits;
    // Ten digits at most keep stoull from overflowing and offset + size below from wrapping in 64
    // bits.
    if (!word(digits) || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    out = std::stoull(digits);
    return true;
  };
  std::string name;
  uint64_t offset = 0, size = 0;
  const char* const needed[] = {"LogoBlock",  "ScrollTextBlock", "TitleFont",
                                "ScrollRows", "CreditLines",     "ShowLook"};
  while (word(name)) {
    if (name == "MemoryTop") {
      if (!number(size) || size > 0xFFFF)
        throw files::FileError(placesPath.string(), "MemoryTop is not a word");
      // A 16-bit word cannot hold 10000h, so the list writes that as 0; without a MemoryTop entry
      // the default in DosParts, also 10000h, stays.
      parts.memoryTop = size == 0 ? 0x10000 : static_cast<uint32_t>(size);
      continue;
    }
    if (!number(offset) || !number(size) || offset + size > parts.image.size())
      throw files::FileError(placesPath.string(), name + " does not lie within " + "GLOWUNP.COM");
    const std::vector<uint8_t> expected = ShowBytes(show::BuiltInShow(), name);
    if (size != expected.size())
      throw files::FileError(
          placesPath.string(),
          name + " is " + std::to_string(size) + " bytes, not " + std::to_string(expected.size()));
    parts.places.push_back(
        DataPlace{name, static_cast<uint32_t>(offset), static_cast<uint32_t>(size)});
  }
  // ShowImage writes only the places listed, so a block without one would keep the image's own
  // data in whatever show is made.
  for (const char* want : needed) {
    bool found = false;
    for (const DataPlace& place : parts.places) found = found || place.name == want;
    if (!found)
      throw files::FileError(placesPath.string(), std::string("names no place for ") + want);
  }
  return parts;
}

std::vector<uint8_t> ShowImage(const DosParts& parts, const show::Show& show) {
  std::vector<uint8_t> image = parts.image;
  for (const DataPlace& place : parts.places) {
    const std::vector<uint8_t> bytes = ShowBytes(show, place.name);
    // Copies the block's length, not place.size, so a show's blocks must keep the sizes
    // ReadDosParts checked.
    std::memcpy(image.data() + place.offset, bytes.data(), bytes.size());
  }
  return image;
}

std::vector<uint8_t> MakeCom(const DosParts& parts, const show::Show& show) {
  std::vector<uint8_t> com;
  pack::Layout layout;
  std::string error;
  if (!pack::PackCom(parts.unpacker, ShowImage(parts, show), parts.memoryTop, com, layout, error))
    throw std::runtime_error(error);
  return com;
}

}  // namespace make
