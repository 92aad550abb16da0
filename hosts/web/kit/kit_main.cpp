// The kit's page's module: glowbug-make's own reading and making, for the page's script
// (kit/kit.js). The script hands over the chosen files under the names the person gave them,
// so that every message names the file as glowbug-make would, and the parts a .COM and a
// page are made of (GLOWUNP.COM, its places, the unpacker, the built glowbug.html) in a
// folder of their own (page_files.h: the module has no file system). The player's module (the same
// one the player page runs) plays the show; this one only reads and makes.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "common/artfiles/art_limits.h"
#include "common/command_line/option_parser.h"
#include "common/command_line/show_files.h"
#include "common/make/dos_name.h"
#include "common/make/dos_program.h"
#include "common/make/logo_template.h"
#include "common/make/page_file.h"
#include "common/show/show_data.h"
#include "common/show/show_reader.h"
#include "hosts/web/kit/kept_parts.h"
#include "hosts/web/kit/page_files.h"

namespace {

constexpr const char* PartsFolder = "parts";

// From the module's start every file the readers open is one the script put.
struct PageFilesInForce {
  PageFilesInForce() { kit::ReadFromPage(); }
} const InForce;

kit::KeptParts Kept;
show::Show TheShow = show::BuiltInShow();
bool ShowGood = true;
std::vector<uint8_t> Result;
std::string Message;
// The typed banner the calls below read with the files: its text (empty: none), its font's
// file (empty: the shipped font) and its colour (-1: the default).
std::string TypedText, TypedFont;
int TypedColour = -1;

// The page's choices, each the text of its input ("" left out), as the show options take
// them: glowbug-make's own words for a value they refuse. `bit7` is "ice", "blink" or "" (as
// the drawings' SAUCE asks), `cells` "8", "9" or "" (as the logo's SAUCE asks).
struct Choices {
  const char* logoAt;
  const char* bannerAt;
  const char* columns;
  const char* bit7;
  const char* cells;
};

command_line::ShowFiles FilesOf(const char* logo, const char* banner, const char* font,
                                const char* credits, int rows, int transliterate) {
  command_line::ShowFiles files;
  files.transliterate = transliterate != 0;
  files.logo = logo;
  files.banner = banner;
  files.font = font;
  files.credits = credits;
  files.rows = rows;
  files.bannerText = TypedText;
  files.bannerFont = TypedFont;
  files.bannerColour = TypedText.empty() ? -1 : TypedColour;
  return files;
}

bool Choose(const Choices& choices, command_line::ShowFiles& files) {
  command_line::OptionParser parser("glowbug-make", "", "");
  command_line::AddShowFileOptions(parser, files);
  std::vector<std::string> args = {"glowbug-make"};
  const auto given = [&args](const char* name, const char* value) {
    if (value[0] != 0) args.push_back(std::string("--") + name + "=" + value);
  };
  given("logo-at", choices.logoAt);
  given("banner-at", choices.bannerAt);
  given("columns", choices.columns);
  given("cells", choices.cells);
  if (choices.bit7[0] != 0) args.push_back(std::string("--") + choices.bit7);
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  if (parser.Parse(static_cast<int>(argv.size()), argv.data()) ==
      command_line::OptionParser::Outcome::Run)
    return true;
  Message = parser.Error();
  return false;
}

// The show the files name; false with glowbug-make's message (without its name) if not.
bool Read(command_line::ShowFiles files, const Choices& choices, show::Show& show) {
  if (!Choose(choices, files)) return false;
  try {
    show = show::ReadShow(files, Kept);
  } catch (const std::exception& error) {
    Message = error.what();
    return false;
  }
  Message.clear();
  for (const std::string& note : show.notes) Message += (Message.empty() ? "" : "\n") + note;
  return true;
}

const std::vector<uint8_t>& Keep(std::vector<uint8_t> bytes) {
  Result = std::move(bytes);
  return Result;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void* kit_alloc(int size) {
  return std::malloc(static_cast<size_t>(size > 0 ? size : 1));
}

EMSCRIPTEN_KEEPALIVE void kit_free(void* bytes) {
  std::free(bytes);
}

// A file of the person's (`name` as they gave it) or one of the made program's parts
// (`parts` non-zero).
EMSCRIPTEN_KEEPALIVE void kit_put_file(int parts, const char* name, const uint8_t* bytes,
                                       int size) {
  const std::string path =
      parts != 0 ? (std::filesystem::path(PartsFolder) / name).string() : std::string(name);
  kit::PutFile(path, std::vector<uint8_t>(bytes, bytes + size));
  Kept.Forget(path);
}

EMSCRIPTEN_KEEPALIVE void kit_remove_file(const char* name) {
  kit::RemoveFile(name);
  Kept.Forget(name);
}

// How many times a reader has read the file `name`: once for each new version of it (and for
// each --columns its drawing is read with), however often the other parts change.
EMSCRIPTEN_KEEPALIVE int kit_reads(const char* name) {
  return Kept.Reads(name);
}

// The typed banner the next calls read: its UTF-8 text (empty: none), the name of its
// TheDraw font among the files (empty: the shipped one), its colour (-1: the default).
EMSCRIPTEN_KEEPALIVE void kit_typed_banner(const char* text, const char* font, int colour) {
  TypedText = text;
  TypedFont = font;
  TypedColour = colour;
}

// The logo template, as an XBIN (`ansi` zero) or ANSI art, in kit_result; its size.
EMSCRIPTEN_KEEPALIVE int kit_template(int ansi) {
  return static_cast<int>(
      Keep(ansi != 0 ? make::LogoTemplateAnsi() : make::LogoTemplateXBin()).size());
}

// The largest file any part is read from: one larger is handed over by its size alone
// (kit_put_size), never read, and refused with glowbug-make's words for its kind.
EMSCRIPTEN_KEEPALIVE double kit_most_file_bytes() {
  return static_cast<double>(artfiles::MostArtFileBytes);
}

EMSCRIPTEN_KEEPALIVE void kit_put_size(const char* name, double size) {
  kit::PutSize(name, static_cast<uint64_t>(size));
  Kept.Forget(name);
}

// One part read alone, as glowbug-make reads it with only that part named (the banner with
// `rows`, the credits with `transliterate` as --transliterate) and the choices given for it
// (--logo-at, --banner-at, --columns, --ice or --blink, --cells): 1 if good, 0 with its
// message. Empty names are parts left out, empty choices choices not made.
EMSCRIPTEN_KEEPALIVE int kit_check(const char* logo, const char* banner, const char* font,
                                   const char* credits, int rows, const char* logoAt,
                                   const char* bannerAt, const char* columns, const char* bit7,
                                   const char* cells, int transliterate) {
  show::Show show;
  return Read(FilesOf(logo, banner, font, credits, rows, transliterate),
              {logoAt, bannerAt, columns, bit7, cells}, show)
             ? 1
             : 0;
}

// The whole show, kept for the downloads and the preview: 1 if good, 0 with its message.
EMSCRIPTEN_KEEPALIVE int kit_make(const char* logo, const char* banner, const char* font,
                                  const char* credits, int rows, const char* logoAt,
                                  const char* bannerAt, const char* columns, const char* bit7,
                                  const char* cells, int transliterate) {
  ShowGood = Read(FilesOf(logo, banner, font, credits, rows, transliterate),
                  {logoAt, bannerAt, columns, bit7, cells}, TheShow);
  return ShowGood ? 1 : 0;
}

// The look of the show kit_make made (ShowLook's flags: iCE colours, 8-dot cells, its own
// palette), for the page to say what the drawings asked; -1 when it is not good.
EMSCRIPTEN_KEEPALIVE int kit_look() {
  return ShowGood ? TheShow.look[0] : -1;
}

// The last message: an error, or the show's notes (bright backgrounds that will blink, the
// part of a drawing taken), one a line.
EMSCRIPTEN_KEEPALIVE const char* kit_message() {
  return Message.c_str();
}

// What the calls below made, its size returned: -1 with the message when it could not be.
EMSCRIPTEN_KEEPALIVE const uint8_t* kit_result() {
  return Result.data();
}

EMSCRIPTEN_KEEPALIVE int kit_show_data() {
  if (!ShowGood) return -1;
  return static_cast<int>(Keep(show::ShowData(TheShow)).size());
}

// NAME.COM, as glowbug-make writes it.
EMSCRIPTEN_KEEPALIVE int kit_com() {
  if (!ShowGood) return -1;
  try {
    return static_cast<int>(Keep(make::MakeCom(make::ReadDosParts(PartsFolder), TheShow)).size());
  } catch (const std::exception& error) {
    Message = error.what();
    return -1;
  }
}

// Whether DOS runs NAME.COM, as glowbug-make judges it: 1 if it does, 0 with the reason and
// a name that would do as the message ("it ... ; NAME.COM would do").
EMSCRIPTEN_KEEPALIVE int kit_dos_name(const char* name) {
  const make::DosNameVerdict verdict = make::CheckDosName(std::string(name) + ".COM");
  if (verdict.problem.empty()) return 1;
  Message = "it " + verdict.problem + "; " + verdict.suggestion + " would do";
  return 0;
}

// NAME.html, the player page with the show and the person's words for it, as glowbug-make
// writes it; -1 with the message when the card's address is refused, as glowbug-make refuses
// it.
EMSCRIPTEN_KEEPALIVE int kit_page(const char* title, const char* description,
                                  const char* cardImage) {
  if (!ShowGood) return -1;
  const make::PageWords words{title, description, cardImage};
  if (!words.cardImage.empty() && !make::CardImageProblem(words.cardImage).empty()) {
    Message = make::CardImageProblem(words.cardImage);
    return -1;
  }
  try {
    const std::string made = make::ShowPage(
        make::ReadBuiltPage(std::filesystem::path(PartsFolder) / "glowbug.html"), TheShow, words);
    return static_cast<int>(Keep(std::vector<uint8_t>(made.begin(), made.end())).size());
  } catch (const std::exception& error) {
    Message = error.what();
    return -1;
  }
}

}  // extern "C"

int main() {
  return 0;
}
