/*
 * Turns the command line into an Options and decides what follows from it. The parser's callbacks
 * check each value alone and store it; rules that span several options wait for CheckOptions and
 * CheckOutputName, which run after parsing because options may come in any order and which throw
 * command_line::Refusal. PictureLines is asked later still, once the drawn picture's height and
 * cell width are known, and relies on PictureAspect for the shape.
 */
#include "tools/render/render_options.h"

#include <string_view>

#include "common/command_line/command_line.h"
#include "common/command_line/parse_number.h"
#include "common/files/output_file.h"
#include "common/files/shown_name.h"
#include "render/picture_scale.h"

namespace render_tool {

namespace {

// Only text is folded to lower case, ASCII letters alone, so tail must be given in lower case:
// "A.PNG" ends in ".png", but no text would ever match a tail of ".PNG".
bool EndsWith(std::string_view text, std::string_view tail) {
  // This test comes first because the sizes are unsigned: with a longer tail the subtraction below
  // would wrap and index outside text.
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != tail[i]) return false;
  }
  return true;
}

}  // namespace

// The callbacks keep a reference to options and write through it while parsing, so options must
// outlive the returned parser. A callback returns an empty string to accept its value, or the
// complaint to show.
command_line::OptionParser OptionParser(Options& options) {
  command_line::OptionParser parser(
      "glowbug-render",
      "usage: glowbug-render [options] FILE -o OUT.png\n"
      "       glowbug-render [options] --screen MS -o OUT.png\n"
      "Draws text-mode art as a VGA shows it in mode 3 and writes a palette PNG to OUT.png;\n"
      "messages go to standard error.\n"
      "  FILE                  an XBIN (.xb) with its font, palette and blink mode; a BIN\n"
      "                        (.bin: 160 columns, or SAUCE's width) or an ANSI drawing\n"
      "                        (.ans: 80 columns, or SAUCE's width) in the ordinary set, with\n"
      "                        SAUCE's iCE colours as bright backgrounds; a character set\n"
      "                        (.f16, .psf, .psf.gz: its 256 glyphs as a 16 x 16 sheet); -:\n"
      "                        standard input, its format told by its bytes\n",
      "Art files of at most 1000 columns, 10000 lines and 1000000 cells (4 MiB), character\n"
      "sets of 8x16 glyphs (a .f16 of 4096 bytes, a PSF of 1 MiB unpacked), regular files\n"
      "only; pictures of at most 1073741824 dots.\n"
      "Exit codes: 0 written; 1 the input cannot be read or the picture written; 2 bad\n"
      "arguments.\n");
  parser.Add({"output", 'o', "OUT.png",
              "the picture: written under a temporary name in its folder and renamed when "
              "complete; a symbolic link's file is replaced, keeping its mode; a read-only file, "
              "a folder or the input are refused; - the PNG on standard output when it is not a "
              "terminal",
              [&options](std::string_view v) {
                if (v.empty()) return std::string("--output needs a file name");
                options.output = v;
                return std::string();
              }});
  parser.Add({"screen", 0, "MS",
              "the program's screen on the software PC at its first wait at or after MS virtual "
              "milliseconds (at most 600000)",
              [&options](std::string_view v) {
                if (!command_line::ParseNumber(v, options.screenMs) ||
                    options.screenMs > MostScreenMs)
                  return "--screen wants milliseconds from 0 to " + std::to_string(MostScreenMs) +
                         ", not '" + std::string(v) + "'";
                // Refuses --screen after a FILE and also a second --screen. The operand callback
                // makes the same test for the opposite order, so the two must stay in step.
                if (options.source == Options::Source::Screen || !options.input.empty())
                  return std::string("one source only: a FILE or --screen");
                options.source = Options::Source::Screen;
                return std::string();
              }});
  parser.Add({"key", 0, "MS:CODE", "with --screen: a key (make code in hex) goes down at MS",
              [&options](std::string_view v) {
                // Splits at the first colon: 5000:1c gives atMs 5000 and, read as hex, code 28.
                // The missing colon is tested before either substr, so the positions are valid
                // when used. The key is built apart and appended only when both halves parse;
                // repeated options add up in command-line order.
                const size_t colon = v.find(':');
                KeyAt key{};
                if (colon == std::string_view::npos ||
                    !command_line::ParseNumber(v.substr(0, colon), key.atMs) ||
                    !command_line::ParseNumber(v.substr(colon + 1), key.code, 16) ||
                    key.atMs > MostScreenMs)
                  return "--key wants MS:CODE, MS from 0 to " + std::to_string(MostScreenMs) +
                         ", e.g. 5000:1c, not '" + std::string(v) + "'";
                options.keys.push_back(key);
                return std::string();
              }});
  parser.Add({"rom-font", 0, "F.f16",
              "with --screen: the adapter's glyphs at power-on (default: the program's ordinary "
              "set, TextFont)",
              [&options](std::string_view v) {
                if (v.empty()) return std::string("--rom-font needs a file name");
                options.romFont = v;
                return std::string();
              }});
  parser.Add({"scale", 0, "N",
              "each dot N pixels wide and N lines high (with --aspect 4:3 the lines then "
              "stretched by 27/20, 24/20 with 8-dot cells), 1 to 16 (default 1)",
              [&options](std::string_view v) {
                // A scale of 0 would leave no lines at all, as PictureLines multiplies the height
                // by it.
                if (!command_line::ParseNumber(v, options.scale) || options.scale < 1 ||
                    options.scale > 16)
                  return "--scale is 1 to 16, not '" + std::string(v) + "'";
                return std::string();
              }});
  command_line::AddAspectOption(parser, options.aspect,
                                "Default: 4:3 with --screen, dots for a FILE");
  parser.Flag("blink-off", 0, "blinking cells in their off phase (with --screen: from the time)",
              options.blinkOff);
  // With --screen, the show whose screen is drawn.
  command_line::AddShowFileOptions(parser, options.show);
  parser.Operands([&options](std::string_view v) {
    // A non-empty input means a FILE was already taken, so a second operand is refused just like
    // one that follows --screen.
    if (options.source == Options::Source::Screen || !options.input.empty())
      return "one source only: a FILE or --screen, not '" + std::string(v) + "' as well";
    options.input = v;
    return std::string();
  });
  return parser;
}

// Expects a finished parse. The source stays File unless --screen was given, so an empty input
// there means that neither was named. Keys and a ROM font act only on the software PC, so with a
// FILE they are refused rather than silently ignored.
void CheckOptions(const Options& options) {
  if (options.source == Options::Source::File && options.input.empty())
    throw command_line::Refusal{"no FILE and no --screen"};
  if (options.output.empty()) throw command_line::Refusal{"no -o OUT.png"};
  if (options.source == Options::Source::File &&
      (!options.keys.empty() || !options.romFont.empty()))
    throw command_line::Refusal{"--key and --rom-font go with --screen"};
}

// An unset aspect is kept apart from a chosen one, so that the default can depend on the source,
// which may be named after --aspect.
command_line::Aspect PictureAspect(const Options& options) {
  if (options.aspect) return *options.aspect;
  return options.source == Options::Source::Screen ? command_line::Aspect::Monitor
                                                   : command_line::Aspect::Dots;
}

// Scales first, then stretches for a monitor's shape. 400 lines at scale 2 make 800; with dots
// that is the answer, while 4:3 with 9-dot cells stretches them by 27/20 to 1080. The width is not
// changed here.
int PictureLines(const Options& options, int height, int cellWidth) {
  const int lines = height * options.scale;
  return PictureAspect(options) == command_line::Aspect::Dots
             ? lines
             : render::MonitorLines(lines, cellWidth);
}

// An output of "-" is standard output and needs no .png ending; other names do, in either case of
// letters.
void CheckOutputName(const Options& options) {
  if (options.output != "-" && !EndsWith(options.output, ".png"))
    throw command_line::Refusal{"-o writes a PNG, and '" + files::ShownName(options.output) +
                                "' does not end in .png"};
  // Both are files the run reads, so the picture must not replace them. An option left unset is an
  // empty string and is skipped.
  for (const std::string* input : {&options.input, &options.romFont})
    if (!input->empty() && files::SameFile(*input, options.output))
      throw command_line::Refusal{files::OutputIsInput(options.output, *input)};
}

}  // namespace render_tool
