#include "common/show/show_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/character_set.h"
#include "common/artfiles/drawing_file.h"
#include "common/artfiles/file_bytes.h"
#include "common/artfiles/plural.h"
#include "common/show/banner_layout.h"
#include "common/show/credit_text.h"
#include "platform/vga_mode3.h"

namespace show {

namespace {

constexpr size_t MostShowFileBytes = 16384;

bool HasBrightBackgrounds(const artfiles::Drawing& drawing) {
  if (!drawing.iceColours) return false;
  for (size_t i = 1; i < drawing.cells.size(); i += 2)
    if (drawing.cells[i] & 0x80) return true;
  return false;
}

// One line for the show, naming each drawing whose bright backgrounds will blink.
std::string BlinkNote(const std::vector<std::string>& drawings) {
  std::string names;
  for (const std::string& drawing : drawings)
    names += (names.empty() ? "" : " and ") + files::ShownName(drawing);
  return names + (drawings.size() == 1 ? ": its" : ": their") +
         " iCE colours' bright backgrounds will blink: the program leaves the VGA's blink on";
}

// True when the logo's bright backgrounds will blink.
bool ReadLogo(Show& show, const std::string& file, bool fontNamed) {
  const artfiles::Drawing drawing = artfiles::ReadDrawing(file);
  if (drawing.width != Mode3Columns)
    throw artfiles::ArtFileError(file, "the logo is " +
                                           artfiles::Count(drawing.width, "column", "columns") +
                                           " wide; the screen it fills is 80");
  // Rows past the 25th are never shown; a shorter drawing leaves blank rows below it.
  for (size_t i = 0; i < show.logo.size(); i += 2) {
    show.logo[i] = BlankCharacter;
    show.logo[i + 1] = BlankAttribute;
  }
  const size_t shown = std::min(drawing.cells.size(), show.logo.size());
  std::copy_n(drawing.cells.begin(), shown, show.logo.begin());
  if (!fontNamed && drawing.font.size() == FontBytes)
    std::copy(drawing.font.begin(), drawing.font.end(), show.titleFont.begin());
  return HasBrightBackgrounds(drawing);
}

std::vector<uint8_t> BuiltInBanner() {
  // Each 320-cell row of the built-in scroll text holds its drawn 160 cells twice.
  std::vector<uint8_t> cells;
  const int rowBytes = ScrollTextBytes / 3;
  for (int row = 0; row < 3; ++row)
    cells.insert(cells.end(), ScrollTextBlock + row * rowBytes,
                 ScrollTextBlock + row * rowBytes + BuiltInBannerWidth * 2);
  return cells;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

command_line::ShowFiles ResolveShowFile(const command_line::ShowFiles& files) {
  if (files.show.empty()) return files;
  const std::vector<uint8_t> bytes =
      artfiles::ReadFileBytes(files.show, MostShowFileBytes, "a show file");
  const std::string text(bytes.begin(), bytes.end());
  const std::filesystem::path folder = std::filesystem::path(files.show).parent_path();
  command_line::ShowFiles named;
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    const std::string where = "line " + std::to_string(number) + ": ";
    if (equals == std::string::npos)
      throw artfiles::ArtFileError(files.show, where + "not NAME = VALUE");
    const std::string name = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    const std::string path = (folder / value).string();
    if (name == "logo") {
      named.logo = path;
    } else if (name == "banner") {
      named.banner = path;
    } else if (name == "font") {
      named.font = path;
    } else if (name == "credits") {
      named.credits = path;
    } else if (name == "rows") {
      if (value != "1" && value != "2" && value != "3")
        throw artfiles::ArtFileError(files.show, where + "rows is 1, 2 or 3, not '" + value + "'");
      named.rows = value[0] - '0';
    } else {
      throw artfiles::ArtFileError(
          files.show, where + "unknown name '" + name + "' (logo, banner, font, credits, rows)");
    }
  }
  if (!files.logo.empty()) named.logo = files.logo;
  if (!files.banner.empty()) named.banner = files.banner;
  if (!files.font.empty()) named.font = files.font;
  if (!files.credits.empty()) named.credits = files.credits;
  if (files.rows != 0) named.rows = files.rows;
  named.transliterate = files.transliterate;
  return named;
}

Show ReadShow(const command_line::ShowFiles& given) {
  const command_line::ShowFiles files = ResolveShowFile(given);
  Show show = BuiltInShow();
  if (!files.font.empty()) {
    const artfiles::F16Font font = artfiles::ReadCharacterSet(files.font);
    std::copy(font.begin(), font.end(), show.titleFont.begin());
  }
  std::vector<std::string> blinking;
  if (!files.logo.empty() && ReadLogo(show, files.logo, !files.font.empty()))
    blinking.push_back(files.logo);
  const int rows = files.rows == 0 ? 3 : files.rows;
  if (!files.banner.empty() || rows != ScrollRows) {
    std::vector<uint8_t> cells = BuiltInBanner();
    int width = BuiltInBannerWidth;
    std::string file = "the built-in banner";
    if (!files.banner.empty()) {
      const artfiles::Drawing drawing = artfiles::ReadDrawing(files.banner);
      cells = drawing.cells;
      width = drawing.width;
      file = files.banner;
      // One file named as both drawings is named once.
      if (HasBrightBackgrounds(drawing) && (blinking.empty() || blinking[0] != file))
        blinking.push_back(file);
    }
    try {
      show.scrollText = LayOutBanner(cells, width, rows);
    } catch (const std::invalid_argument& fault) {
      throw artfiles::ArtFileError(file, fault.what());
    }
    show.scrollRows = static_cast<int16_t>(rows);
  }
  if (!files.credits.empty()) {
    int replaced = 0;
    show.creditLines = ReadCreditLines(files.credits, files.transliterate, &replaced);
    if (replaced != 0)
      show.notes.push_back(
          files::ShownName(files.credits) + ": " +
          artfiles::Count(static_cast<size_t>(replaced), "character", "characters") +
          " outside code page 437 shown by " +
          (replaced == 1 ? "its stand-in" : "their stand-ins") + " (--transliterate)");
  }
  if (!blinking.empty()) show.notes.push_back(BlinkNote(blinking));
  return show;
}

bool LoadShow(const char* program, const command_line::ShowFiles& files, Show& show) {
  try {
    show = ReadShow(files);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
    return false;
  }
  for (const std::string& note : show.notes)
    std::fprintf(stderr, "%s: %s\n", program, note.c_str());
  return true;
}

}  // namespace show
