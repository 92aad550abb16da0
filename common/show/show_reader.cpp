#include "common/show/show_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/character_set.h"
#include "common/artfiles/drawing_file.h"
#include "common/artfiles/file_bytes.h"
#include "common/artfiles/plural.h"
#include "common/show/banner_layout.h"
#include "common/show/credit_text.h"
#include "common/show/drawing_part.h"
#include "platform/vga_mode3.h"

namespace show {

namespace {

constexpr size_t MostShowFileBytes = 16384;

// Of the part the show takes: a bright background outside it never blinks.
bool HasBrightBackgrounds(const artfiles::Drawing& drawing, std::span<const uint8_t> taken) {
  if (!drawing.iceColours) return false;
  for (size_t i = 1; i < taken.size(); i += 2)
    if (taken[i] & 0x80) return true;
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

// A line once, however many times it is said.
void Say(std::vector<std::string>& notes, const std::string& line) {
  if (std::find(notes.begin(), notes.end(), line) == notes.end()) notes.push_back(line);
}

DrawingCells CellsOf(const artfiles::Drawing& drawing) {
  return DrawingCells{drawing.cells, drawing.width, drawing.height};
}

// A drawing of the show's, its reader's notes said.
artfiles::Drawing ReadPart(const std::string& file, const command_line::ShowFiles& files,
                           std::vector<std::string>& notes) {
  artfiles::Drawing drawing = artfiles::ReadDrawing(file, static_cast<uint16_t>(files.columns));
  for (const std::string& note : drawing.notes) Say(notes, note);
  return drawing;
}

// The set a drawing is shown in when its SAUCE names a font the show does not have.
void SayFontName(const artfiles::Drawing& drawing, const std::string& file,
                 const std::string& drawnWith, std::vector<std::string>& notes) {
  if (!drawing.sauce || drawing.sauce->fontName.empty() ||
      artfiles::IsVgaTextFontName(drawing.sauce->fontName))
    return;
  Say(notes,
      files::ShownName(file) + ": its SAUCE record names the font \"" + drawing.sauce->fontName +
          "\", not the VGA's 8x16 set of code page 437: the show draws it with " + drawnWith);
}

// True when the logo's bright backgrounds will blink.
bool ReadLogo(Show& show, const command_line::ShowFiles& files, std::string& drawnWith,
              std::vector<std::string>& notes) {
  const std::string& file = files.logo;
  const artfiles::Drawing drawing = ReadPart(file, files, notes);
  LogoPart part;
  try {
    part = TakeLogo(CellsOf(drawing), files.logoAt.value_or(command_line::LogoAt{}));
  } catch (const std::invalid_argument& fault) {
    throw artfiles::ArtFileError(file, fault.what());
  }
  show.logo = part.cells;
  if (!part.note.empty()) Say(notes, files::ShownName(file) + ": " + part.note);
  if (files.font.empty() && drawing.font.size() == FontBytes) {
    // Its own font is the one its SAUCE names, whatever the name.
    std::copy(drawing.font.begin(), drawing.font.end(), show.titleFont.begin());
    drawnWith = files::ShownName(file) + "'s own font";
  } else {
    SayFontName(drawing, file, drawnWith, notes);
  }
  return HasBrightBackgrounds(drawing, part.cells);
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
    } else if (name == "logo-at" || name == "banner-at" || name == "columns") {
      // The options' own words, as the command line takes the same values.
      command_line::OptionParser parser("", "", "");
      command_line::AddShowFileOptions(parser, named);
      const std::string option = "--" + name + "=" + value;
      const char* argv[] = {"", option.c_str()};
      if (parser.Parse(2, argv) != command_line::OptionParser::Outcome::Run)
        throw artfiles::ArtFileError(files.show, where + parser.Error());
    } else {
      throw artfiles::ArtFileError(files.show, where + "unknown name '" + name +
                                                   "' (logo, banner, font, credits, rows, logo-at, "
                                                   "banner-at, columns)");
    }
  }
  if (!files.logo.empty()) named.logo = files.logo;
  if (!files.banner.empty()) named.banner = files.banner;
  if (!files.font.empty()) named.font = files.font;
  if (!files.credits.empty()) named.credits = files.credits;
  if (files.rows != 0) named.rows = files.rows;
  if (files.logoAt) named.logoAt = files.logoAt;
  if (files.bannerAt) named.bannerAt = files.bannerAt;
  if (files.columns != 0) named.columns = files.columns;
  return named;
}

Show ReadShow(const command_line::ShowFiles& given) {
  const command_line::ShowFiles files = ResolveShowFile(given);
  Show show = BuiltInShow();
  std::string drawnWith = "the built-in title set";
  if (!files.font.empty()) {
    const artfiles::F16Font font = artfiles::ReadCharacterSet(files.font);
    std::copy(font.begin(), font.end(), show.titleFont.begin());
    drawnWith = files::ShownName(files.font);
  }
  std::vector<std::string> blinking;
  if (!files.logo.empty()) {
    if (ReadLogo(show, files, drawnWith, show.notes)) blinking.push_back(files.logo);
  } else if (files.logoAt) {
    LogoPart part;
    try {
      part = TakeLogo(DrawingCells{show.logo, Mode3Columns, Mode3Rows}, *files.logoAt);
    } catch (const std::invalid_argument& fault) {
      throw artfiles::ArtFileError("the built-in logo", fault.what());
    }
    show.logo = part.cells;
    if (!part.note.empty()) Say(show.notes, "the built-in logo: " + part.note);
  }
  const int rows = files.rows == 0 ? 3 : files.rows;
  if (!files.banner.empty() || rows != ScrollRows || files.bannerAt) {
    const std::vector<uint8_t> builtIn = BuiltInBanner();
    artfiles::Drawing drawing;
    std::string file = "the built-in banner";
    DrawingCells cells{builtIn, BuiltInBannerWidth, 3};
    if (!files.banner.empty()) {
      drawing = ReadPart(files.banner, files, show.notes);
      cells = CellsOf(drawing);
      file = files.banner;
      SayFontName(drawing, file, drawnWith, show.notes);
    }
    try {
      const BannerPart part =
          TakeBannerRows(cells, files.bannerAt.value_or(0), rows, show.titleFont.data());
      // One file named as both drawings is named once.
      if (HasBrightBackgrounds(drawing, part.cells) && (blinking.empty() || blinking[0] != file))
        blinking.push_back(file);
      show.scrollText = LayOutBanner(part.cells, cells.width, rows);
      if (!part.note.empty()) Say(show.notes, files::ShownName(file) + ": " + part.note);
    } catch (const std::invalid_argument& fault) {
      throw artfiles::ArtFileError(file, fault.what());
    }
    show.scrollRows = static_cast<int16_t>(rows);
  }
  if (!files.credits.empty()) show.creditLines = ReadCreditLines(files.credits);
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
