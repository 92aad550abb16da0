#include "tools/render/render_options.h"

#include <string_view>

#include "common/command_line/parse_number.h"
#include "common/files/output_file.h"
#include "common/files/shown_name.h"

namespace render_tool {

const char* const Usage =
    "usage: glowbug-render [options] FILE -o OUT.png\n"
    "       glowbug-render [options] --screen MS -o OUT.png\n"
    "Draws text-mode art as a VGA shows it in mode 3 and writes a palette PNG to OUT.png;\n"
    "messages go to standard error.\n"
    "  FILE                an XBIN (.xb) with its font, palette and blink mode; a BIN\n"
    "                      (.bin: 160 columns, or SAUCE's width) or an ANSI drawing\n"
    "                      (.ans: 80 columns, or SAUCE's width) in the ordinary set, with\n"
    "                      SAUCE's iCE colours as bright backgrounds; a character set\n"
    "                      (.f16, .psf, .psf.gz: its 256 glyphs as a 16 x 16 sheet)\n"
    "  --screen MS         the program's screen on the software PC at its first wait at\n"
    "                      or after MS virtual milliseconds (at most 600000)\n"
    "  --key MS:CODE       with --screen: a key (make code in hex) goes down at MS\n"
    "  --rom-font F.f16    with --screen: the adapter's glyphs at power-on (default: the\n"
    "                      program's ordinary set, TextFont)\n"
    "  --cells 8|9         dots a cell: 9 (720 x 400, the VGA's own) or 8 (640 x 400);\n"
    "                      default 9, or the letter spacing in an art file's SAUCE\n"
    "  --scale N           each dot as N x N pixels (default 1)\n"
    "  --blink-off         blinking cells in their off phase (with --screen: from the time)\n"
    "  -o OUT.png          the picture: written under a temporary name in its folder and\n"
    "                      renamed when complete; a symbolic link's file is replaced,\n"
    "                      keeping its mode; a read-only file, a folder or the input are\n"
    "                      refused\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "Art files of at most 1000 columns, 10000 lines and 1000000 cells (4 MiB), character\n"
    "sets of 8x16 glyphs (a .f16 of 4096 bytes, a PSF of 1 MiB unpacked), regular files\n"
    "only; pictures of at most 1073741824 dots.\n"
    "Exit codes: 0 written; 1 the input cannot be read or the picture written; 2 bad\n"
    "arguments.\n";

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != tail[i]) return false;
  }
  return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  bool haveSource = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--screen") {
      if (!value(v)) return false;
      if (!command_line::ParseNumber(v, options.screenMs) || options.screenMs > MostScreenMs) {
        error = "--screen wants milliseconds from 0 to " + std::to_string(MostScreenMs) +
                ", not '" + std::string(v) + "'";
        return false;
      }
      if (haveSource) {
        error = "one source only";
        return false;
      }
      options.source = Options::Source::Screen;
      haveSource = true;
    } else if (arg == "--key") {
      if (!value(v)) return false;
      const size_t colon = v.find(':');
      KeyAt key{};
      if (colon == std::string_view::npos ||
          !command_line::ParseNumber(v.substr(0, colon), key.atMs) ||
          !command_line::ParseNumber(v.substr(colon + 1), key.code, 16) ||
          key.atMs > MostScreenMs) {
        error = "--key wants MS:CODE, MS from 0 to " + std::to_string(MostScreenMs) +
                ", e.g. 5000:1c, not '" + std::string(v) + "'";
        return false;
      }
      options.keys.push_back(key);
    } else if (arg == "--rom-font") {
      if (!value(v)) return false;
      options.romFont = v;
    } else if (arg == "--cells") {
      if (!value(v)) return false;
      if (v != "8" && v != "9") {
        error = "--cells is 8 or 9, not '" + std::string(v) + "'";
        return false;
      }
      options.cells = v == "8" ? 8 : 9;
    } else if (arg == "--scale") {
      if (!value(v)) return false;
      if (!command_line::ParseNumber(v, options.scale) || options.scale < 1 || options.scale > 16) {
        error = "--scale is 1 to 16, not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--blink-off") {
      options.blinkOff = true;
    } else if (arg == "-o") {
      if (!value(v)) return false;
      options.output = v;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + std::string(arg);
      return false;
    } else {
      if (haveSource) {
        error = "one source only";
        return false;
      }
      options.input = arg;
      haveSource = true;
    }
  }
  if (options.help || options.version) return true;
  if (!haveSource) {
    error = "no FILE and no --screen";
    return false;
  }
  if (options.output.empty()) {
    error = "no -o OUT.png";
    return false;
  }
  if (options.source == Options::Source::File &&
      (!options.keys.empty() || !options.romFont.empty())) {
    error = "--key and --rom-font go with --screen";
    return false;
  }
  return true;
}

bool CheckOutputName(const Options& options, std::string& error) {
  if (!EndsWith(options.output, ".png")) {
    error = "-o writes a PNG, and '" + files::ShownName(options.output) + "' does not end in .png";
    return false;
  }
  for (const std::string* input : {&options.input, &options.romFont}) {
    if (!input->empty() && files::SameFile(*input, options.output)) {
      error = "-o '" + files::ShownName(options.output) + "' is the input '" +
              files::ShownName(*input) + "': the picture would replace it";
      return false;
    }
  }
  return true;
}

}  // namespace render_tool
