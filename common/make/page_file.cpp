/*
 * Turns the built page into the page of a given show by replacing one exact piece of its text with
 * the same element holding the show's data in base64. ReadBuiltPage supplies the text, ShowPage
 * checks and changes it, and Base64 encodes the data.
 */
#include "common/make/page_file.h"

#include <stdexcept>

#include "common/artfiles/file_bytes.h"
#include "common/show/show_data.h"

namespace make {

namespace {

// Searched for byte for byte: another order of attributes or other spacing in the page would no
// longer match.
constexpr std::string_view EmptyShow = "<meta name=\"glowbug-show\" content=\"\">";
// The built page is about 240 KiB, its module inlined.
constexpr size_t MostPageBytes = 16u << 20;

}  // namespace

std::string ReadBuiltPage(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = artfiles::ReadFileBytes(path, MostPageBytes, "a page");
  return std::string(bytes.begin(), bytes.end());
}

std::string Base64(std::span<const uint8_t> bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Each three bytes begun make four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Bytes past the end count as zero bits. The single byte 4Dh makes the group 4D0000h, whose
    // first two digits are 19 (T) and 16 (Q); padding completes TQ==.
    const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 |
                           (left > 1 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                           (left > 2 ? bytes[i + 2] : 0);
    text += Digits[group >> 18 & 63];
    text += Digits[group >> 12 & 63];
    text += left > 1 ? Digits[group >> 6 & 63] : '=';
    text += left > 2 ? Digits[group & 63] : '=';
  }
  return text;
}

std::string ShowPage(const std::string& page, const show::Show& show) {
  const size_t at = page.find(EmptyShow);
  // Checked before the built-in show returns early, so a wrong page is refused whatever the show.
  if (at == std::string::npos || page.find(EmptyShow, at + 1) != std::string::npos)
    throw std::invalid_argument("is not the built page: it needs one empty glowbug-show element");
  if (show::SameData(show, show::BuiltInShow())) return page;
  const std::vector<uint8_t> data = show::ShowData(show);
  std::string made = page;
  // Base64 has no quotes, ampersands or angle brackets, so the attribute's value needs no
  // escaping.
  made.replace(at, EmptyShow.size(),
               "<meta name=\"glowbug-show\" content=\"" + Base64(data) + "\">");
  return made;
}

}  // namespace make
