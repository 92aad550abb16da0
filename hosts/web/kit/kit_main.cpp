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

#include "common/make/dos_name.h"
#include "common/make/dos_program.h"
#include "common/make/page_file.h"
#include "common/show/show_data.h"
#include "common/show/show_reader.h"
#include "hosts/web/kit/page_files.h"

namespace {

constexpr const char* PartsFolder = "parts";

show::Show TheShow = show::BuiltInShow();
bool ShowGood = true;
std::vector<uint8_t> Result;
std::string Message;

command_line::ShowFiles FilesOf(const char* logo, const char* banner, const char* font,
                                const char* credits, int rows, int transliterate) {
  command_line::ShowFiles files;
  files.transliterate = transliterate != 0;
  files.logo = logo;
  files.banner = banner;
  files.font = font;
  files.credits = credits;
  files.rows = rows;
  return files;
}

// The show the files name; false with glowbug-make's message (without its name) if not.
bool Read(const command_line::ShowFiles& files, show::Show& show) {
  try {
    show = show::ReadShow(files);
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
}

EMSCRIPTEN_KEEPALIVE void kit_remove_file(const char* name) {
  kit::RemoveFile(name);
}

// One part read alone, as glowbug-make reads it with only that part named (the banner with
// `rows`, the credits with `transliterate` as --transliterate): 1 if good, 0 with its
// message. Empty names are parts left out.
EMSCRIPTEN_KEEPALIVE int kit_check(const char* logo, const char* banner, const char* font,
                                   const char* credits, int rows, int transliterate) {
  show::Show show;
  return Read(FilesOf(logo, banner, font, credits, rows, transliterate), show) ? 1 : 0;
}

// The whole show, kept for the downloads and the preview: 1 if good, 0 with its message.
EMSCRIPTEN_KEEPALIVE int kit_make(const char* logo, const char* banner, const char* font,
                                  const char* credits, int rows, int transliterate) {
  ShowGood = Read(FilesOf(logo, banner, font, credits, rows, transliterate), TheShow);
  return ShowGood ? 1 : 0;
}

// The last message: an error, or the show's notes (bright backgrounds that will blink).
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
