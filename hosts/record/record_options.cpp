/*
 * Turns the command line into one settled set of options for each recording. The parser writes
 * what it reads into a single shared Options; CheckOptions then copies that once per output, takes
 * the format from the file name and strips the settings the format has no use for, or throws a
 * Refusal. The checks wait until parsing is over because they depend on the combination of
 * options, whatever order they came in. PictureLines comes last, once the caller has set the cell
 * width from the loaded show.
 */
#include "hosts/record/record_options.h"

#include <cctype>
#include <string_view>

#include "common/command_line/command_line.h"
#include "common/command_line/parse_number.h"
#include "platform/vga_mode3.h"
#include "render/picture_scale.h"

namespace record {

namespace {

// Only `text` is lowered, so `tail` must be given in lower case. For "A.PNG" and ".png" the
// comparison starts at index 5 - 4 = 1 and matches; a name that is nothing but the ending matches
// too.
bool EndsWith(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    // The cast matters for names with bytes above 127: where char is signed they are negative, and
    // std::tolower is undefined for negative values other than EOF.
    if (std::tolower(static_cast<unsigned char>(c)) != tail[i]) return false;
  }
  return true;
}

}  // namespace

// The handlers hold `options` by reference, so it must outlive the parser and stay where it is.
command_line::OptionParser OptionParser(Options& options) {
  command_line::OptionParser parser(
      "glowbug-record",
      "usage: glowbug-record [options] -o OUT.png|OUT.apng|OUT.gif|OUT.cast|OUT.mp4|OUT.webm [-o "
      "OUT...]\n"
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
  parser.Flag("quiet", 0, "no line about the files at the end", options.quiet);
  parser.Add(
      {"output", 'o', "OUT",
       "a recording: OUT.png or OUT.apng an animated PNG (16-colour palette frames, delays "
       "exact to the millisecond, 28/1000 and 10/1000 s, unchanged frames merged, only changed "
       "rectangles); OUT.gif an animated GIF, looping (the VGA's 16 colours, delays in "
       "hundredths of a second on a running total, the whole duration exact to 10 ms, "
       "changed rectangles only; frames shorter than 20 ms give their time to the next "
       "picture, since browsers show a delay of 0 or 1 hundredth as a tenth of a "
       "second); OUT.cast an asciicast v2 file (asciinema's format) of the terminal host's "
       "own output for an 80x25 terminal in 24-bit colour, every frame at its virtual "
       "time to the microsecond, for asciinema play and its web player; OUT.mp4 an H.264 "
       "video (libx264, crf 18), OUT.webm a VP9 video (libvpx, crf 24): variable frame "
       "rate on a 1/1000 s time base, every frame at its exact start and with its exact "
       "length, 4:4:4 (each dot's own colour) in BT.601's video range, the index in front of "
       "the pictures; - a PNG on standard output when it is not a terminal. Again for more "
       "recordings of the one run",
       [&options](std::string_view v) {
         if (v.empty()) return std::string("--output needs a file name");
         // Appends, so each further -o adds a recording; --show-data below assigns, so its last
         // value wins.
         options.outputs.emplace_back(v);
         return std::string();
       }});
  parser.Add({"show-data", 0, "FILE",
              "the show as one block of its bytes, as a page carries it (- standard input), in "
              "place of the show's files: how glowbug-make hands over a show it has read",
              [&options](std::string_view v) {
                if (v.empty()) return std::string("--show-data needs a file name");
                options.showData = v;
                return std::string();
              }});
  command_line::AddRecordingOptions(parser, options);
  command_line::AddShowFileOptions(parser, options.show);
  return parser;
}

// The order of the tests is free, as no ending here is the tail of another: "x.apng" does not end
// in ".png", which is why .apng has its own test.
std::optional<Options::Format> FormatOfName(std::string_view name) {
  if (EndsWith(name, ".png") || EndsWith(name, ".apng")) return Options::Format::Png;
  if (EndsWith(name, ".gif")) return Options::Format::Gif;
  if (EndsWith(name, ".cast")) return Options::Format::Cast;
  if (EndsWith(name, ".mp4")) return Options::Format::Mp4;
  if (EndsWith(name, ".webm")) return Options::Format::Webm;
  return std::nullopt;
}

std::vector<Options> CheckOptions(const Options& options) {
  using command_line::Refusal;
  // Also guards the front() further down, which is undefined on an empty vector.
  if (options.outputs.empty())
    throw Refusal{"no -o OUT.png, OUT.gif, OUT.cast, OUT.mp4 or OUT.webm"};
  std::vector<Options> each;
  bool anyStill = false, anyPicture = false;
  for (const std::string& name : options.outputs) {
    const std::optional<Options::Format> format =
        name == "-" ? Options::Format::Png : FormatOfName(name);
    if (!format)
      throw Refusal{"the output file must end in .png, .apng, .gif, .cast, .mp4 or .webm, not '" +
                    name + "'"};
    Options one = options;
    one.output = name;
    one.format = *format;
    // "-" counts as a still candidate as well, being a PNG whose name does not end in .apng.
    const bool still = *format == Options::Format::Png && !EndsWith(name, ".apng");
    // With --still and the outputs a.png and b.gif, a.png keeps the moment and b.gif becomes a
    // full animation.
    if (!still) one.stillAtMs.reset();
    anyStill = anyStill || still;
    if (*format == Options::Format::Cast) {
      // Assigning through the base resets the shape alone and leaves name, format and show
      // untouched. The key is carried over because it belongs to the run, which all outputs share.
      command_line::RecordingShape unshaped;
      unshaped.keyAtMs = options.keyAtMs;
      static_cast<command_line::RecordingShape&>(one) = unshaped;
    } else {
      anyPicture = true;
    }
    each.push_back(one);
  }
  // One fitting output is enough to justify an option, so these checks follow the loop. When one
  // of the next two refuses, no output fits, so the first name is a true example.
  const std::string& first = options.outputs.front();
  if (options.stillAtMs && !anyStill) throw Refusal{"--still writes a PNG, not '" + first + "'"};
  if ((command_line::Shaped(options) || options.show.cells != 0) && !anyPicture)
    throw Refusal{"--cells, --scale and --aspect shape pictures; '" + first + "' is terminal text"};
  const command_line::ShowFiles& s = options.show;
  // Each term compares a field with its not-given value, for example a negative bannerColour. A
  // new show option needs a term here, or it would be accepted beside --show-data and then
  // ignored, since the show files are not loaded in that case.
  if (!options.showData.empty() &&
      (!s.logo.empty() || !s.banner.empty() || !s.font.empty() || !s.credits.empty() ||
       !s.show.empty() || s.rows != 0 || !s.bannerText.empty() || !s.bannerFont.empty() ||
       s.bannerColour >= 0 || s.logoAt || s.bannerAt || s.columns != 0 ||
       s.bit7 != command_line::Bit7::AsDrawn || s.cells != 0 || s.transliterate))
    throw Refusal{"--show-data is the whole show; it takes no show options beside it"};
  return each;
}

// At scale 2 square dots give 2 * 400 = 800 lines. The 4:3 height also depends on cellWidth, so
// that must hold the show's 8 or 9 before the call.
int PictureLines(const Options& options) {
  const int lines = Mode3PictureHeight * options.scale;
  return options.aspect == command_line::Aspect::Dots
             ? lines
             : render::MonitorLines(lines, options.cellWidth);
}

}  // namespace record
