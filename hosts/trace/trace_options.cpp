/*
 * Turns the command line into an Options. A value option added here gets a handler that checks its
 * text, stores the value and returns an empty string, or returns the message that refuses it. The
 * parsers in the unnamed namespace only answer true or false and leave the wording to the handler.
 * Keys, typed text and gestures are built in a local ScriptedInput and appended to options.inputs
 * once wholly parsed, in the order their handlers run. The handlers hold references into the
 * Options, so it must outlive the parser.
 */
#include "hosts/trace/trace_options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/pc/key_gestures.h"
#include "platform/pc/set1.h"

namespace trace {

namespace {

// Reads `text` as a number up to `max`; on failure `value` keeps what it had. Twenty characters
// are enough for the largest 64-bit number in decimal, 18446744073709551615.
bool ParseNumber(std::string_view text, int base, uint64_t max, uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  // strtoull reads up to a terminating zero, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  // strtoull reports overflow through errno but does not clear it on success, so an older error
  // would look like one of this call.
  errno = 0;
  const unsigned long long parsed = std::strtoull(copy.c_str(), &end, base);
  // `*end` is not zero when something follows the digits, as in "12x". strtoull itself takes a
  // leading sign and would turn "-1" into a huge value, hence the look at the first character.
  if (errno != 0 || *end != 0 || copy[0] == '-' || copy[0] == '+' || parsed > max) return false;
  value = parsed;
  return true;
}

// "12" is 12 ms and "@12" the twelfth call. Calls count from 1, so "@0" is refused while a plain
// "0" is good. A failure can leave `when` half set, so the caller must drop it.
bool ParseWhen(std::string_view text, pc::When& when) {
  when.atCall = !text.empty() && text[0] == '@';
  if (when.atCall) text.remove_prefix(1);
  return ParseNumber(text, 10, UINT32_MAX, when.value) && (!when.atCall || when.value > 0);
}

// "500:e048:200" has its colons at 3 and 8: the time is 500, the code the four characters between
// them, E048h, and the hold 200.
bool ParseTimedCode(std::string_view text, ScriptedInput& input) {
  const size_t first = text.find(':');
  if (first == std::string_view::npos) return false;
  const size_t second = text.find(':', first + 1);
  uint64_t code = 0;
  const std::string_view codeText = text.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
  if (!ParseWhen(text.substr(0, first), input.when)) return false;
  if (!ParseNumber(codeText, 16, 0xFFFF, code)) return false;
  // One make code below 80h, alone or after an E0h prefix.
  if ((code & pc::set1::ReleaseBit) != 0 || (code > 0xFF && !pc::set1::IsExtended(code)))
    return false;
  input.code = static_cast<uint16_t>(code);
  // With no second colon holdMs keeps its default of 100; a second colon with nothing after it is
  // refused, as an empty number is.
  if (second != std::string_view::npos &&
      !ParseNumber(text.substr(second + 1), 10, UINT32_MAX, input.holdMs))
    return false;
  return true;
}

// "\r" in the argument is Enter.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash before any other character, or at the very end, is kept as it stands.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

command_line::OptionParser OptionParser(Options& options) {
  command_line::OptionParser parser(
      "glowbug-trace",
      "usage: glowbug-trace [options] [show options]\n"
      "Runs Glowbug on the software PC with a virtual clock and prints every service call and\n"
      "frame as JSON Lines on standard output; messages go to standard error. The show\n"
      "options play a show of your own art as glowbug-make makes it.\n",
      "AT is a time in virtual milliseconds, or @N: at the program's N-th service call\n"
      "(interrupt request or port read), each later byte of the key one call later.\n"
      "Exit code: the program's; 124 when --limit passes first; 1 a show's file cannot be\n"
      "read or is not what the show needs; 2 for a bad option; 70 a fault of the software PC.\n");
  auto byte = [&parser](const char* name, const char* help, uint8_t& into) {
    // `name` is copied and `into` refers to a field of the Options, so the handler still works
    // after this lambda has returned.
    parser.Add({name, 0, "HH", help, [name, &into](std::string_view v) {
                  uint64_t n = 0;
                  // The length test refuses what the range test lets by, such as "007" or "0x7".
                  if (!ParseNumber(v, 16, 0xFF, n) || v.size() > 2)
                    return "--" + std::string(name) + " takes a byte in hex, not '" +
                           std::string(v) + "'";
                  into = static_cast<uint8_t>(n);
                  return std::string();
                }});
  };
  byte("attr", "attribute of the cell under the cursor at start (default 07)",
       options.config.startAttr);
  byte("mode", "video mode at start (default 03)", options.config.startMode);
  parser.Add({"cpu", 0, "8086|286|386", "processor (default 386)", [&options](std::string_view v) {
                if (v == "8086" || v == "8088") {
                  options.config.cpu = Cpu8086;
                } else if (v == "286") {
                  options.config.cpu = Cpu286;
                } else if (v == "386") {
                  options.config.cpu = Cpu386;
                } else {
                  return "--cpu takes 8086, 286 or 386, not '" + std::string(v) + "'";
                }
                return std::string();
              }});
  parser.Add({"adapter", 0, "vga|ega|cga|mda",
              "the display adapter whose BIOS answers INT 10h AX=1A00h (default vga)",
              [&options](std::string_view v) {
                if (v == "vga") {
                  options.config.adapter = pc::AdapterVga;
                } else if (v == "ega") {
                  options.config.adapter = pc::AdapterEga;
                } else if (v == "cga") {
                  options.config.adapter = pc::AdapterCga;
                } else if (v == "mda") {
                  options.config.adapter = pc::AdapterMda;
                } else {
                  return "--adapter takes vga, ega, cga or mda, not '" + std::string(v) + "'";
                }
                return std::string();
              }});
  parser.Flag("break-on", 0, "DOS BREAK ON", options.config.dosBreak);
  byte("port60", "the keyboard controller's byte at start (default 00)", options.config.port60);
  parser.Add({"limit", 0, "MS", "stop after MS virtual milliseconds (default 600000)",
              [&options](std::string_view v) {
                // ParseNumber writes limitMs only when it succeeds, so a refused value leaves the
                // default in place.
                if (ParseNumber(v, 10, UINT32_MAX, options.limitMs)) return std::string();
                return "--limit takes milliseconds, not '" + std::string(v) + "'";
              }});
  parser.Add({"key", 0, "AT:CODE[:HOLD]",
              "a key (make code in hex, e0-prefixed for grey keys) goes down at AT and comes up "
              "HOLD ms later (default 100)",
              [&options](std::string_view v) {
                ScriptedInput input;
                input.kind = ScriptedInput::Key;
                if (!ParseTimedCode(v, input))
                  return "--key takes AT:CODE[:HOLD] (CODE a make code in hex), not '" +
                         std::string(v) + "'";
                options.inputs.push_back(input);
                return std::string();
              }});
  parser.Add({"type", 0, "AT:TEXT", "letters, digits, space and \\r, one key every 50 ms",
              [&options](std::string_view v) {
                const size_t colon = v.find(':');
                ScriptedInput input;
                input.kind = ScriptedInput::Type;
                // The colon is looked for first: with npos, substr would take the whole text as
                // the time.
                bool ok =
                    colon != std::string_view::npos && ParseWhen(v.substr(0, colon), input.when);
                if (ok) {
                  input.text = Unescape(v.substr(colon + 1));
                  // Checked after Unescape, so that "\r" counts as the one character it stands
                  // for. A single character without a make code refuses the whole text; an empty
                  // text passes.
                  for (const char c : input.text) ok = ok && pc::MakeCodeOf(c) != 0;
                }
                if (!ok)
                  return "--type takes AT:TEXT of letters, digits, spaces and \\r, not '" +
                         std::string(v) + "'";
                options.inputs.push_back(input);
                return std::string();
              }});
  auto gesture = [&](const char* name, const char* help, ScriptedInput::Kind kind) {
    // `name` and `kind` are captured by value because they are parameters of the outer lambda,
    // gone by the time the parser runs this handler.
    parser.Add({name, 0, "AT", help, [name, kind, &options](std::string_view v) {
                  ScriptedInput input;
                  input.kind = kind;
                  if (!ParseWhen(v, input.when))
                    return "--" + std::string(name) + " takes milliseconds or @N, not '" +
                           std::string(v) + "'";
                  options.inputs.push_back(input);
                  return std::string();
                }});
  };
  gesture("ctrl-break", "Ctrl, then Break 40 ms later (the BIOS's Ctrl-Break path)",
          ScriptedInput::CtrlBreak);
  gesture("ctrl-c", "Ctrl, then C 40 ms later", ScriptedInput::CtrlC);
  parser.Flag("vram", 0, "the 8192 bytes at B800:0000 in every wait line", options.vram);
  command_line::AddShowFileOptions(parser, options.show);
  return parser;
}

}  // namespace trace
