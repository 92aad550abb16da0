#include "hosts/record/record_options.h"

#include <cctype>
#include <string_view>

#include "common/command_line/parse_number.h"
#include "platform/vga_mode3.h"
#include "render/picture_scale.h"

namespace record {

namespace {

// A whole decimal number no larger than `max`.
bool ParseNumber(std::string_view text, uint64_t max, uint64_t& value) {
  uint64_t parsed = 0;
  if (!command_line::ParseNumber(text, parsed) || parsed > max) return false;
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

command_line::OptionParser OptionParser(Options& options) {
  command_line::OptionParser parser(
      "glowbug-record",
      "usage: glowbug-record [options] -o OUT.png|OUT.gif|OUT.cast|OUT.mp4|OUT.webm\n"
      "Runs Glowbug on the software PC with the virtual clock (the same bytes every time) and\n"
      "writes the whole show as an animation: every frame at the program's waits, with its true\n"
      "duration (the time to the next wait, or to the end), drawn as a VGA draws mode 3. The\n"
      "recording runs through the band, the wipe and the credits and holds the final screen for\n"
      "two seconds.\n",
      "The cursor and blinking cells follow the VGA's blink clock (70 Hz frames, the cursor\n"
      "turning every 8, the text every 16): a frame in which a phase turns is cut there.\n"
      "A progress bar goes to standard error while encoding when it is a terminal, and a line\n"
      "with the file's name, frames, length and size to standard output at the end (to\n"
      "standard error when the recording itself goes to standard output).\n"
      "The file is written under a temporary name in its folder and renamed when complete; a\n"
      "failure or any signal whose default ends a process (SIGINT, SIGTERM, SIGHUP, SIGPIPE,\n"
      "SIGUSR1, SIGALRM, the faults, the real-time ones...) removes it, the signal then ending\n"
      "the recording with its own status. A symbolic link's file is replaced, keeping its mode; a\n"
      "read-only file is refused.\n"
      "Exit codes: 0 written; 1 the file cannot be written (or the run failed); 2 bad "
      "arguments.\n");
  parser.Flag("quiet", 0, "no line about the file at the end", options.quiet);
  parser.Add({"output", 'o', "OUT",
              "the recording: OUT.png an animated PNG (16-colour palette frames, delays exact to "
              "the millisecond, 28/1000 and 10/1000 s, unchanged frames merged, only changed "
              "rectangles); OUT.gif an animated GIF, looping (the VGA's 16 colours, delays in "
              "hundredths of a second on a running total, the whole duration exact to 10 ms, "
              "changed rectangles only; frames shorter than 20 ms give their time to the next "
              "picture, since browsers show a delay of 0 or 1 hundredth as a tenth of a "
              "second); OUT.cast an asciicast v2 file (asciinema's format) of the terminal host's "
              "own output for an 80x25 terminal in 24-bit colour, every frame at its virtual "
              "time to the microsecond, for asciinema play and its web player; OUT.mp4 an H.264 "
              "video (libx264, crf 18), OUT.webm a VP9 video (libvpx, crf 24): variable frame "
              "rate on a 1/1000 s time base, every frame at its exact start and with its exact "
              "length, 4:2:0 in BT.601's video range; - a PNG on "
              "standard output when it is not a terminal",
              [&options](std::string_view v) {
                if (v.empty()) return std::string("--output needs a file name");
                options.output = v;
                return std::string();
              }});
  auto moment = [&parser](const char* name, const char* help, std::optional<uint64_t>& into) {
    parser.Add({name, 0, "MS", help, [name, &into](std::string_view v) {
                  uint64_t n = 0;
                  if (!ParseNumber(v, MaxKeyAtMs, n))
                    return "--" + std::string(name) +
                           " takes milliseconds from 0 to 600000, not '" + std::string(v) + "'";
                  into = n;
                  return std::string();
                }});
  };
  moment("key-at",
         "the key that ends the band goes down at MS virtual milliseconds after the start (at "
         "most 600000; before the band: in its first frame). Default: one full band cycle (400 "
         "frames of 28 ms, 11200 ms) after the band starts",
         options.keyAtMs);
  parser.Add({"scale", 0, "N",
              "every dot N pixels wide and N lines high (with --aspect 4:3, the 400 lines at N "
              "then stretched to 540 x N, or 480 x N), 1 to 8 (default 1)",
              [&options](std::string_view v) {
                uint64_t n = 0;
                if (!ParseNumber(v, MaxScale, n) || n < 1)
                  return "--scale takes a whole number from 1 to 8, not '" + std::string(v) + "'";
                options.scale = static_cast<int>(n);
                return std::string();
              }});
  command_line::AddAspectOption(parser, options.aspect, "Default: 4:3");
  moment("still", "write only the picture at MS virtual milliseconds as a plain PNG",
         options.stillAtMs);
  command_line::AddShowFileOptions(parser, options.show);
  return parser;
}

std::string CheckOptions(Options& options) {
  if (options.output.empty()) return "no -o OUT.png, OUT.gif, OUT.cast, OUT.mp4 or OUT.webm";
  if (options.output == "-" || EndsWith(options.output, ".png")) {
    options.format = Options::Format::Png;
  } else if (EndsWith(options.output, ".gif")) {
    options.format = Options::Format::Gif;
  } else if (EndsWith(options.output, ".cast")) {
    options.format = Options::Format::Cast;
  } else if (EndsWith(options.output, ".mp4")) {
    options.format = Options::Format::Mp4;
  } else if (EndsWith(options.output, ".webm")) {
    options.format = Options::Format::Webm;
  } else {
    return "the output file must end in .png, .gif, .cast, .mp4 or .webm, not '" + options.output +
           "'";
  }
  if (options.stillAtMs && options.format != Options::Format::Png)
    return "--still writes a PNG, not '" + options.output + "'";
  if (options.format == Options::Format::Cast &&
      (options.scale != 1 || options.show.cells != 0 || options.aspect))
    return "--cells, --scale and --aspect shape pictures; '" + options.output +
           "' is terminal text";
  return "";
}

int PictureLines(const Options& options) {
  const int lines = Mode3PictureHeight * options.scale;
  return options.aspect == command_line::Aspect::Dots
             ? lines
             : render::MonitorLines(lines, options.cellWidth);
}

}  // namespace record
