#include "common/show/show_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "common/artfiles/character_set.h"
#include "common/artfiles/drawing_file.h"
#include "common/artfiles/glyph_coverage.h"
#include "common/artfiles/plural.h"
#include "common/files/file_bytes.h"
#include "common/files/file_error.h"
#include "common/files/shown_name.h"
#include "common/show/banner_layout.h"
#include "common/show/credit_text.h"
#include "common/show/drawing_part.h"
#include "common/show/typed_banner.h"
#include "platform/vga_mode3.h"
#include "render/palette.h"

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
    names += (names.empty() ? "" : " and ") + files::ShownInputName(drawing);
  return names + (drawings.size() == 1 ? ": its" : ": their") +
         " iCE colours' bright backgrounds will blink, as --blink asks";
}

// A line once, however many times it is said.
void Say(std::vector<std::string>& notes, const std::string& line) {
  if (std::find(notes.begin(), notes.end(), line) == notes.end()) notes.push_back(line);
}

DrawingCells CellsOf(const artfiles::Drawing& drawing) {
  return DrawingCells{drawing.cells, drawing.width, drawing.height};
}

// A drawing of the show's, its reader's notes said.
artfiles::Drawing ReadPart(PartReader& reader, const std::string& file,
                           const command_line::ShowFiles& files, std::vector<std::string>& notes) {
  artfiles::Drawing drawing = reader.Drawing(file, static_cast<uint16_t>(files.columns));
  for (const std::string& note : drawing.notes) Say(notes, note);
  return drawing;
}

// The set a drawing is shown in when its SAUCE names a font the show does not have.
void SayFontName(const artfiles::Drawing& drawing, const std::string& file,
                 const std::string& drawnWith, std::vector<std::string>& notes) {
  if (!drawing.sauce || drawing.sauce->fontName.empty() ||
      artfiles::IsVgaTextFontName(drawing.sauce->fontName))
    return;
  Say(notes, files::ShownName(file) + ": its SAUCE record names the font \"" +
                 files::ShownName(drawing.sauce->fontName) +
                 "\", not the VGA's 8x16 set of code page 437: the show draws it with " +
                 drawnWith);
}

// The logo's window into the show, and its own font unless --font names one; `blinks` true
// when bright backgrounds drawn in the window will blink.
artfiles::Drawing ReadLogo(PartReader& reader, Show& show, const command_line::ShowFiles& files,
                           std::string& drawnWith, std::vector<std::string>& notes, bool& blinks) {
  const std::string& file = files.logo;
  const artfiles::Drawing drawing = ReadPart(reader, file, files, notes);
  LogoPart part;
  try {
    part = TakeLogo(CellsOf(drawing), files.logoAt.value_or(command_line::LogoAt{}));
  } catch (const std::invalid_argument& fault) {
    throw files::FileError(file, fault.what());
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
  blinks = HasBrightBackgrounds(drawing, part.cells);
  return drawing;
}

// One line when the title set lacks characters the shown drawings use (a PSF read through its
// Unicode table): how many, and the first few.
std::string LackingNote(const std::string& file, const std::vector<uint8_t>& codes) {
  return files::ShownName(file) + ": no glyph for " +
         artfiles::Count(codes.size(), "character", "characters") +
         " the logo and the banner use, which show blank: " + artfiles::NameCodes(codes, 4);
}

// The colours a drawing is shown in: its own, or the VGA's default ones.
std::array<uint8_t, 48> ColoursOf(const artfiles::Drawing& drawing) {
  if (drawing.palette) return *drawing.palette;
  std::array<uint8_t, 48> colours{};
  std::copy_n(render::DefaultDac, colours.size(), colours.begin());
  return colours;
}

// What the drawings ask of the VGA, as the show's look: the logo's colours (a banner's own
// said once when they differ), iCE colours as the drawings' SAUCE or --ice/--blink asks, 8-dot
// cells as the logo's SAUCE or --cells asks.
void SetLook(Show& show, const command_line::ShowFiles& files,
             const std::optional<artfiles::Drawing>& logo,
             const std::optional<artfiles::Drawing>& banner) {
  const std::array<uint8_t, 48> defaults = ColoursOf(artfiles::Drawing{});
  const std::array<uint8_t, 48> colours = logo ? ColoursOf(*logo) : defaults;
  if (banner && ColoursOf(*banner) != colours)
    show.notes.push_back(files::ShownName(files.banner) +
                         ": its palette is not the logo's; the show uses the logo's");
  uint8_t flags = 0;
  if (colours != defaults) {
    flags |= LookPalette;
    std::copy(colours.begin(), colours.end(), show.look.begin() + 1);
  }
  const bool asked = (logo && logo->iceColours) || (banner && banner->iceColours);
  if (files.bit7 == command_line::Bit7::Ice || (files.bit7 == command_line::Bit7::AsDrawn && asked))
    flags |= LookIceColours;
  // SAUCE's TFlags bits 1-2: 01 asks for 8-dot letter spacing, 10 for the VGA's 9.
  const bool eightAsDrawn = logo && logo->sauce && ((logo->sauce->flags >> 1) & 3) == 1;
  if (files.cells == 8 || (files.cells == 0 && eightAsDrawn)) flags |= LookEightDots;
  show.look[0] = flags;
}

std::vector<uint8_t> BuiltInBanner() {
  // Each 320-cell row of the built-in scroll text holds its drawn 160 cells twice.
  std::vector<uint8_t> cells;
  const int rowBytes = ScrollTextBytes / BuiltInScrollRows;
  for (int row = 0; row < BuiltInScrollRows; ++row)
    cells.insert(cells.end(), ScrollTextBlock + row * rowBytes,
                 ScrollTextBlock + row * rowBytes + BuiltInBannerWidth * 2);
  return cells;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The banner --banner-text types, its notes (characters the font lacks, a colour it keeps)
// added; `file` the font's name for messages.
TypedBanner ReadTypedBanner(PartReader& reader, const command_line::ShowFiles& files,
                            std::string& file, std::vector<std::string>& notes) {
  artfiles::TdfFont font;
  if (files.bannerFont.empty()) {
    file = ShippedBannerFontName;
    font = artfiles::ParseTdf(ShippedBannerFontBytes(), file);
  } else {
    font = reader.Tdf(files.bannerFont);
    file = files::NameOf(files.bannerFont);
  }
  TypedBanner banner = DrawTypedBanner(
      font, files.bannerText,
      files.bannerColour < 0 ? std::nullopt
                             : std::optional<uint8_t>(static_cast<uint8_t>(files.bannerColour)));
  if (banner.height == 0)
    throw files::FileError(
        file, "has none of the banner's characters (" + files::ShownName(banner.missing) + ")");
  const int mostRows = files.rows == 0 ? 3 : files.rows;
  if (banner.height > mostRows)
    throw files::FileError(
        file, "its letters are " + artfiles::Count(banner.height, "row", "rows") +
                  " high; the scroller " +
                  (files.rows == 0 ? std::string("holds at most 3")
                                   : "has " + artfiles::Count(files.rows, "row", "rows")));
  if (!banner.missing.empty())
    notes.push_back(files::ShownName(file) + ": has no letter for " +
                    files::ShownName(banner.missing) + ": the banner leaves them out");
  if (files.bannerColour >= 0 && font.type == artfiles::TdfType::Colour)
    notes.push_back(files::ShownName(file) +
                    ": a colour font: its letters keep their own colours, not --banner-colour's");
  return banner;
}

// A shared show file names only files beside it or below: an absolute path, a ".." out of
// its folder or a symbolic link leading out would let it pack a person's other files (their
// keys, their history) into what they then publish.
void CheckInsideFolder(const std::string& show, const std::string& where, const std::string& name,
                       const std::string& value, const std::filesystem::path& folder) {
  const std::string refusal = where + name + " = " + files::ShownName(value);
  const std::string remedy =
      "; a show file names files in its own folder: name it on the command line (--" + name +
      ") or give --allow-outside";
  const std::filesystem::path path(value);
  if (path.is_absolute()) throw files::FileError(show, refusal + " is an absolute path" + remedy);
  const std::filesystem::path normal = path.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..")
    throw files::FileError(show, refusal + " leads out of the show file's folder" + remedy);
  // Where the links lead: the file may be missing (its own error says so when it is read).
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::weakly_canonical(folder.empty() ? "." : folder, error);
  const std::filesystem::path target = std::filesystem::weakly_canonical(
      (folder.empty() ? std::filesystem::path(".") : folder) / path, error);
  if (error) return;
  const auto [baseEnd, targetAt] =
      std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  if (baseEnd != base.end())
    throw files::FileError(
        show, refusal + " leads out of the show file's folder through a symbolic link" + remedy);
}

}  // namespace

command_line::ShowFiles ResolveShowFile(const command_line::ShowFiles& files) {
  if (files.show.empty()) return files;
  const std::vector<uint8_t> bytes =
      files::ReadFileBytes(files.show, MostShowFileBytes, "a show file");
  std::string text(bytes.begin(), bytes.end());
  // A UTF-8 byte-order mark, as some editors write one; UTF-16 is told apart by its mark or
  // by the NULs of its ASCII, and refused as what it is.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
      text.find('\0') != std::string::npos)
    throw files::FileError(files.show, "UTF-16 (or holds NUL bytes); a show file is UTF-8 text");
  const std::filesystem::path folder = std::filesystem::path(files.show).parent_path();
  command_line::ShowFiles named;
  struct Key {
    const char* name;
    std::string* path;         // the part's file; nullptr for a value that is no file
    const std::string* given;  // the command line's own, which wins and is never checked
    int line = 0;
  };
  Key keys[] = {{"logo", &named.logo, &files.logo},
                {"banner", &named.banner, &files.banner},
                {"banner-text", nullptr, nullptr},
                {"banner-font", &named.bannerFont, &files.bannerFont},
                {"banner-colour", nullptr, nullptr},
                {"font", &named.font, &files.font},
                {"credits", &named.credits, &files.credits},
                {"rows", nullptr, nullptr},
                {"logo-at", nullptr, nullptr},
                {"banner-at", nullptr, nullptr},
                {"columns", nullptr, nullptr}};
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
    if (equals == std::string::npos) throw files::FileError(files.show, where + "not NAME = VALUE");
    const std::string name = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    Key* key = nullptr;
    for (Key& each : keys)
      if (name == each.name) key = &each;
    if (key == nullptr)
      throw files::FileError(files.show, where + "unknown name '" + files::ShownName(name) +
                                             "' (logo, banner, banner-text, banner-font, "
                                             "banner-colour, font, credits, rows, logo-at, "
                                             "banner-at, columns)");
    if (key->line != 0)
      throw files::FileError(files.show, where + name + " is given twice, on lines " +
                                             std::to_string(key->line) + " and " +
                                             std::to_string(number));
    key->line = number;
    if (key->path == nullptr) {
      if (name == "banner-text") {
        if (value.empty()) throw files::FileError(files.show, where + "banner-text is empty");
        named.bannerText = value;
      } else if (name == "banner-colour") {
        named.bannerColour = command_line::ParseBannerColour(value);
        if (named.bannerColour < 0)
          throw files::FileError(files.show,
                                 where + "banner-colour is 0 to 255 or 0x00 to 0xFF, not '" +
                                     files::ShownName(value) + "'");
      } else if (name == "rows") {
        if (value.size() != 1 || !IsScrollRowCount(value[0] - '0'))
          throw files::FileError(
              files.show, where + "rows is 1, 2 or 3, not '" + files::ShownName(value) + "'");
        named.rows = value[0] - '0';
      } else {
        // The options' own words, as the command line takes the same values.
        command_line::OptionParser parser("", "", "");
        command_line::AddShowFileOptions(parser, named);
        const std::string option = "--" + name + "=" + value;
        const char* argv[] = {"", option.c_str()};
        if (parser.Parse(2, argv) != command_line::OptionParser::Outcome::Run)
          throw files::FileError(files.show, where + parser.Error());
      }
      continue;
    }
    if (value.empty()) throw files::FileError(files.show, where + name + " = needs a file name");
    if (value == "-")
      throw files::FileError(files.show,
                             where + name +
                                 " = - would be standard input, which only the command line names "
                                 "(--" +
                                 name + " -)");
    *key->path = (folder / value).string();
    if (key->given->empty() && !files.allowOutside)
      CheckInsideFolder(files.show, where, name, value, folder);
  }
  if (!files.logo.empty()) named.logo = files.logo;
  if (!files.banner.empty()) named.banner = files.banner;
  if (!files.bannerText.empty()) named.bannerText = files.bannerText;
  if (!files.bannerFont.empty()) named.bannerFont = files.bannerFont;
  if (files.bannerColour >= 0) named.bannerColour = files.bannerColour;
  if (!files.font.empty()) named.font = files.font;
  if (!files.credits.empty()) named.credits = files.credits;
  if (files.rows != 0) named.rows = files.rows;
  if (files.logoAt) named.logoAt = files.logoAt;
  if (files.bannerAt) named.bannerAt = files.bannerAt;
  if (files.columns != 0) named.columns = files.columns;
  named.allowOutside = files.allowOutside;
  // The command line's own choices, which a show file does not name.
  named.bit7 = files.bit7;
  named.cells = files.cells;
  named.transliterate = files.transliterate;
  named.transliterate = files.transliterate;
  return named;
}

artfiles::Drawing PartReader::Drawing(const std::string& file, uint16_t columns) {
  return artfiles::ReadDrawing(file, columns);
}

artfiles::CharacterSet PartReader::CharacterSet(const std::string& file) {
  return artfiles::ReadCoveredCharacterSet(file);
}

artfiles::TdfFont PartReader::Tdf(const std::string& file) {
  return artfiles::ReadTdf(file);
}

Show ReadShow(const command_line::ShowFiles& given) {
  PartReader reader;
  return ReadShow(given, reader);
}

Show ReadShow(const command_line::ShowFiles& given, PartReader& reader) {
  const command_line::ShowFiles files = ResolveShowFile(given);
  Show show = BuiltInShow();
  std::string drawnWith = "the built-in title set";
  artfiles::CharacterSet font;
  if (!files.font.empty()) {
    font = reader.CharacterSet(files.font);
    std::copy(font.glyphs.begin(), font.glyphs.end(), show.titleFont.begin());
    drawnWith = files::ShownName(files.font);
  }
  std::optional<artfiles::Drawing> logo, banner;
  std::vector<std::string> blinking;
  if (!files.logo.empty()) {
    bool blinks = false;
    logo = ReadLogo(reader, show, files, drawnWith, show.notes, blinks);
    if (blinks) blinking.push_back(files.logo);
  } else if (files.logoAt) {
    LogoPart part;
    try {
      part = TakeLogo(DrawingCells{show.logo, Mode3Columns, Mode3Rows}, *files.logoAt);
    } catch (const std::invalid_argument& fault) {
      throw files::FileError("the built-in logo", fault.what());
    }
    show.logo = part.cells;
    if (!part.note.empty()) Say(show.notes, "the built-in logo: " + part.note);
  }
  const bool typed = !files.bannerText.empty();
  if (!typed && !files.bannerFont.empty())
    throw files::FileError(files.bannerFont,
                           "a banner font draws --banner-text, and no text is given");
  if (!typed && files.bannerColour >= 0)
    throw std::runtime_error("--banner-colour colours --banner-text, and no text is given");
  if (typed && !files.banner.empty())
    throw files::FileError(files.banner,
                           "a drawn banner and --banner-text: the show has one banner");
  std::optional<TypedBanner> typedBanner;
  std::string typedFile;
  if (typed) typedBanner = ReadTypedBanner(reader, files, typedFile, show.notes);
  int rows = files.rows == 0 ? BuiltInScrollRows : files.rows;
  if (typedBanner && files.rows == 0) rows = std::min<int>(typedBanner->height, MostScrollRows);
  if (!files.banner.empty() || typed || rows != ScrollRows || files.bannerAt) {
    const std::vector<uint8_t> builtIn = BuiltInBanner();
    artfiles::Drawing drawing;
    std::string file = "the built-in banner";
    DrawingCells cells{builtIn, BuiltInBannerWidth, BuiltInScrollRows};
    std::vector<uint8_t> typedCells;
    if (typedBanner) {
      typedCells = typedBanner->cells;
      // Letters lower than the rows asked for stand on the top rows, blank ones below.
      for (int row = typedBanner->height; row < rows; ++row)
        for (int column = 0; column < typedBanner->width; ++column)
          typedCells.insert(typedCells.end(), {BlankCharacter, BlankAttribute});
      cells = DrawingCells{typedCells, typedBanner->width, std::max(typedBanner->height, rows)};
      file = typedFile;
    } else if (!files.banner.empty()) {
      drawing = ReadPart(reader, files.banner, files, show.notes);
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
      throw files::FileError(file, fault.what());
    }
    if (!files.banner.empty()) banner = drawing;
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
  // Drawings of more colours than a palette holds, named in one line.
  std::string nearest;
  if (logo && logo->colourCount > 16) nearest = files::ShownName(files.logo);
  if (banner && banner->colourCount > 16 && files.banner != files.logo)
    nearest += (nearest.empty() ? "" : " and ") + files::ShownName(files.banner);
  if (!nearest.empty())
    show.notes.push_back(nearest +
                         ": more than 16 colours: the show has the nearest of the VGA's 16");
  SetLook(show, files, logo, banner);
  // Bright backgrounds drawn as iCE colours blink when the show keeps the VGA's blink on.
  if ((show.look[0] & LookIceColours) == 0 && !blinking.empty())
    show.notes.push_back(BlinkNote(blinking));
  if (font.byUnicodeTable) {
    std::vector<uint8_t> shown(show.logo.begin(), show.logo.end());
    shown.insert(shown.end(), show.scrollText.begin(), show.scrollText.end());
    const std::vector<uint8_t> lacking = artfiles::CodesLacking(font, shown);
    if (!lacking.empty()) show.notes.push_back(LackingNote(files.font, lacking));
  }
  return show;
}

bool LoadShow(const char* program, const command_line::ShowFiles& files, Show& show) {
  try {
    show = ReadShow(files);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, files::ShownName(error.what()).c_str());
    return false;
  }
  for (const std::string& note : show.notes)
    std::fprintf(stderr, "%s: %s\n", program, files::ShownName(note).c_str());
  return true;
}

}  // namespace show
