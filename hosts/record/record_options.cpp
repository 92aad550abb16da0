#include "hosts/record/record_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace record {

const char* const Usage =
    "usage: glowbug-record [--key-at MS] [--cells 8|9] [--scale N] [--still MS] OUT.png|OUT.gif\n"
    "Runs Glowbug on the software PC with the virtual clock (the same bytes every time) and\n"
    "writes the whole show as an animation: every frame at the program's waits, with its true\n"
    "duration (the time to the next wait, or to the end), drawn as a VGA draws mode 3. The\n"
    "recording runs through the band, the wipe and the credits and holds the final screen for\n"
    "two seconds.\n"
    "  OUT.png  animated PNG: 16-colour palette frames, delays exact to the millisecond\n"
    "           (28/1000 and 10/1000 s), unchanged frames merged, only changed rectangles\n"
    "  OUT.gif  animated GIF, looping: the VGA's 16 colours, delays in hundredths of a second\n"
    "           on a running total (the whole duration exact to 10 ms), changed rectangles\n"
    "           only; frames shorter than 20 ms give their time to the next picture, since\n"
    "           browsers show a delay of 0 or 1 hundredth as a tenth of a second\n"
    "  --key-at MS  the key that ends the band goes down at MS virtual milliseconds after the\n"
    "               start (at most 600000; before the band: in its first frame). Default: one\n"
    "               full band cycle (400 frames of 28 ms, 11200 ms) after the band starts\n"
    "  --cells 8|9  dots a character cell: 9 (720x400, the default) or 8 (640x400)\n"
    "  --scale N    every dot an N x N square, 1 to 8 (default 1)\n"
    "  --still MS   write only the picture at MS virtual milliseconds as a plain PNG\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "The cursor and blinking cells follow the VGA's blink clock (70 Hz frames, the cursor\n"
    "turning every 8, the text every 16): a frame in which a phase turns is cut there.\n"
    "A progress bar goes to standard error while encoding when it is a terminal, and a line\n"
    "with the file's name, frames, length and size to standard output at the end.\n"
    "The file is written under a temporary name in its folder and renamed when complete; a\n"
    "failure or a signal (SIGINT, SIGTERM, SIGHUP) removes it, the signal then ending the\n"
    "recording with its own status. A symbolic link's file is replaced, keeping its mode; a\n"
    "read-only file is refused.\n"
    "Exit codes: 0 written; 1 the file cannot be written (or the run failed); 2 bad arguments.\n";

namespace {

bool ParseNumber(std::string_view text, uint64_t max, uint64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  const std::string copy(text);
  errno = 0;
  const unsigned long long parsed = std::strtoull(copy.c_str(), nullptr, 10);
  if (errno != 0 || parsed > max) return false;
  value = parsed;
  return true;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != tail[i]) return false;
  }
  return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  bool haveOutput = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view v;
    bool hasValue = false;
    // --name=value as well as --name value.
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      const size_t eq = arg.find('=');
      if (eq != std::string_view::npos) {
        v = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasValue = true;
      }
    }
    auto value = [&]() {
      if (hasValue) return true;
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    uint64_t n = 0;
    if (hasValue && (arg == "--help" || arg == "--version")) {
      error = "'" + std::string(argv[i]) + "': " + std::string(arg) + " takes no value";
      options.unknownOption = true;
      return false;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--key-at" || arg == "--still") {
      if (!value()) return false;
      if (!ParseNumber(v, MaxKeyAtMs, n)) {
        error =
            std::string(arg) + " takes milliseconds from 0 to 600000, not '" + std::string(v) + "'";
        return false;
      }
      (arg == "--key-at" ? options.keyAtMs : options.stillAtMs) = n;
    } else if (arg == "--cells") {
      if (!value()) return false;
      if (v != "8" && v != "9") {
        error = "--cells takes 8 or 9, not '" + std::string(v) + "'";
        return false;
      }
      options.cellWidth = v == "8" ? 8 : 9;
    } else if (arg == "--scale") {
      if (!value()) return false;
      if (!ParseNumber(v, MaxScale, n) || n < 1) {
        error = "--scale takes a whole number from 1 to 8, not '" + std::string(v) + "'";
        return false;
      }
      options.scale = static_cast<int>(n);
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + std::string(argv[i]) + "'";
      options.unknownOption = true;
      return false;
    } else {
      if (haveOutput) {
        error = "one output file only, not '" + std::string(arg) + "' as well";
        return false;
      }
      haveOutput = true;
      options.output = std::string(arg);
    }
  }
  if (options.help || options.version) return true;
  if (!haveOutput) {
    error = "an output file OUT.png or OUT.gif is needed";
    return false;
  }
  if (EndsWith(options.output, ".png")) {
    options.format = Options::Format::Png;
  } else if (EndsWith(options.output, ".gif")) {
    options.format = Options::Format::Gif;
  } else {
    error = "the output file must end in .png or .gif, not '" + options.output + "'";
    return false;
  }
  if (options.stillAtMs && options.format != Options::Format::Png) {
    error = "--still writes a PNG, not '" + options.output + "'";
    return false;
  }
  return true;
}

}  // namespace record
