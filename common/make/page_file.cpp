/*
 * Makes a one-file web page for a show by replacing text in the built page. ShowPage finds the
 * empty show element and, when words are given, the built title; it puts the show's data into the
 * first as base64 and swaps the second for the lines HeadLines writes. A page that lacks what is
 * to be replaced is refused before anything is changed. Words pass through EscapeHtml on their way
 * into the head.
 */
#include "common/make/page_file.h"

#include <stdexcept>

#include "common/files/file_bytes.h"
#include "common/show/show_data.h"

namespace make {

namespace {

// Both strings are searched for byte for byte, so a change in how the built page writes either
// element must be made here too.
constexpr std::string_view EmptyShow = "<meta name=\"glowbug-show\" content=\"\">";
constexpr std::string_view BuiltTitle = "<title>Glowbug</title>";
// The built page is about 240 KiB, its module inlined.
constexpr size_t MostPageBytes = 16u << 20;

}  // namespace

std::string ReadBuiltPage(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = files::ReadFileBytes(path, MostPageBytes, "a page");
  return std::string(bytes.begin(), bytes.end());
}

std::string Base64(std::span<const uint8_t> bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  // Three bytes become four digits of six bits; a short last group is filled with zero bits and
  // padded with =. The single byte 4Dh gives TQ==, and 4Dh 61h give TWE=.
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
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

// ShowPage does not call this, and only escapes the address it is given, so a caller has to ask
// here first.
std::string CardImageProblem(std::string_view address) {
  const bool http = address.starts_with("http://") || address.starts_with("https://");
  const size_t host = address.find("//") + 2;
  if (!http || host >= address.size() || address[host] == '/')
    return "--card-image takes an absolute http:// or https:// address, the only kind the "
           "sites that draw cards fetch";
  // The cast keeps bytes from 80h up out of the control range where char is signed; they are let
  // through.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
      return "--card-image takes an address without spaces or control characters";
  return "";
}

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  // Each character of the source is looked at once, so the & of a reference written here is not
  // escaped again.
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

namespace {

// The head's lines for `words`, in place of the built title.
std::string HeadLines(const PageWords& words) {
  // Only the value is escaped; attribute and name go in as they are and must be plain literals.
  const auto meta = [](const char* attribute, const char* name, const std::string& value) {
    return std::string("<meta ") + attribute + "=\"" + name + "\" content=\"" + EscapeHtml(value) +
           "\">\n";
  };
  // These lines take the built title's place, so a title is written even when only a description
  // or a picture was given.
  std::string lines =
      "<title>" + EscapeHtml(words.title.empty() ? "Glowbug" : words.title) + "</title>\n";
  if (!words.description.empty()) lines += meta("name", "description", words.description);
  lines += meta("property", "og:type", "website");
  if (!words.title.empty()) {
    lines += meta("property", "og:title", words.title);
    lines += meta("name", "twitter:title", words.title);
  }
  if (!words.description.empty()) {
    lines += meta("property", "og:description", words.description);
    lines += meta("name", "twitter:description", words.description);
  }
  if (!words.cardImage.empty()) {
    lines += meta("property", "og:image", words.cardImage);
    lines += meta("name", "twitter:image", words.cardImage);
  }
  lines +=
      meta("name", "twitter:card", words.cardImage.empty() ? "summary" : "summary_large_image");
  lines.pop_back();  // the built title's own line end follows
  return lines;
}

}  // namespace

std::string ShowPage(const std::string& page, const show::Show& show, const PageWords& words) {
  // The second search starts one past the first match: with two such elements it would be unclear
  // which one gets the data.
  const size_t at = page.find(EmptyShow);
  if (at == std::string::npos || page.find(EmptyShow, at + 1) != std::string::npos)
    throw std::invalid_argument("is not the built page: it needs one empty glowbug-show element");
  const bool worded =
      !words.title.empty() || !words.description.empty() || !words.cardImage.empty();
  const size_t title = page.find(BuiltTitle);
  // A title after the show's element is refused, because the replacements below count on its
  // coming first.
  if (worded && (title == std::string::npos || title > at))
    throw std::invalid_argument("is not the built page: it needs its <title>Glowbug</title>");
  std::string made = page;
  // The built-in show leaves the element empty, so with no words either the page comes back
  // unchanged.
  if (!show::SameData(show, show::BuiltInShow()))
    made.replace(at, EmptyShow.size(),
                 "<meta name=\"glowbug-show\" content=\"" + Base64(show::ShowData(show)) + "\">");
  // The title comes before the show's element, so its place is the same in both.
  if (worded) made.replace(title, BuiltTitle.size(), HeadLines(words));
  return made;
}

}  // namespace make
