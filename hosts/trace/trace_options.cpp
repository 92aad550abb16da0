#include "hosts/trace/trace_options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/pc/key_gestures.h"
#include "platform/pc/set1.h"

namespace trace {

const char* const Usage =
    "usage: glowbug-trace [options]\n"
    "Runs Glowbug on the software PC with a virtual clock and prints every service call and\n"
    "frame as JSON Lines on standard output; messages go to standard error. Exit code: the\n"
    "program's; 124 when --limit passes first; 2 for a bad option; 70 a fault of the software\n"
    "PC.\n"
    "  --attr HH           attribute of the cell under the cursor at start (default 07)\n"
    "  --mode HH           video mode at start (default 03)\n"
    "  --cpu 8086|286|386  processor (default 386)\n"
    "  --adapter vga|ega|cga|mda  the display adapter whose BIOS answers INT 10h AX=1A00h\n"
    "                      (default vga)\n"
    "  --break-on          DOS BREAK ON\n"
    "  --port60 HH         the keyboard controller's byte at start (default 00)\n"
    "  --limit MS          stop after MS virtual milliseconds (default 600000)\n"
    "  --key AT:CODE[:HOLD]  a key (make code in hex, e0-prefixed for grey keys) goes down at\n"
    "                      AT and comes up HOLD ms later (default 100)\n"
    "  --type AT:TEXT      letters, digits, space and \\r, one key every 50 ms\n"
    "  --ctrl-break AT     Ctrl, then Break 40 ms later (the BIOS's Ctrl-Break path)\n"
    "  --ctrl-c AT         Ctrl, then C 40 ms later\n"
    "  AT is a time in virtual milliseconds, or @N: at the program's N-th service call\n"
    "  (interrupt request or port read), each later byte of the key one call later\n"
    "  --vram              the 8192 bytes at B800:0000 in every wait line\n"
    "  --help              this text\n"
    "  --version           the version\n";

namespace {

bool ParseNumber(std::string_view text, int base, uint64_t max, uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(copy.c_str(), &end, base);
  if (errno != 0 || *end != 0 || copy[0] == '-' || copy[0] == '+' || parsed > max) return false;
  value = parsed;
  return true;
}

bool ParseWhen(std::string_view text, pc::When& when) {
  when.atCall = !text.empty() && text[0] == '@';
  if (when.atCall) text.remove_prefix(1);
  return ParseNumber(text, 10, UINT32_MAX, when.value) && (!when.atCall || when.value > 0);
}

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
  if (second != std::string_view::npos &&
      !ParseNumber(text.substr(second + 1), 10, UINT32_MAX, input.holdMs))
    return false;
  return true;
}

// "\r" in the argument is Enter.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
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

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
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
    uint64_t n = 0;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--break-on") {
      options.config.dosBreak = true;
    } else if (arg == "--vram") {
      options.vram = true;
    } else if (arg == "--attr" || arg == "--mode" || arg == "--port60") {
      if (!value(v)) return false;
      if (!ParseNumber(v, 16, 0xFF, n) || v.size() > 2) {
        error = std::string(arg) + " takes a byte in hex, not '" + std::string(v) + "'";
        return false;
      }
      if (arg == "--attr") options.config.startAttr = static_cast<uint8_t>(n);
      if (arg == "--mode") options.config.startMode = static_cast<uint8_t>(n);
      if (arg == "--port60") options.config.port60 = static_cast<uint8_t>(n);
    } else if (arg == "--cpu") {
      if (!value(v)) return false;
      if (v == "8086" || v == "8088") {
        options.config.cpu = Cpu8086;
      } else if (v == "286") {
        options.config.cpu = Cpu286;
      } else if (v == "386") {
        options.config.cpu = Cpu386;
      } else {
        error = "--cpu takes 8086, 286 or 386, not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--adapter") {
      if (!value(v)) return false;
      if (v == "vga") {
        options.config.adapter = pc::AdapterVga;
      } else if (v == "ega") {
        options.config.adapter = pc::AdapterEga;
      } else if (v == "cga") {
        options.config.adapter = pc::AdapterCga;
      } else if (v == "mda") {
        options.config.adapter = pc::AdapterMda;
      } else {
        error = "--adapter takes vga, ega, cga or mda, not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--limit") {
      if (!value(v)) return false;
      if (!ParseNumber(v, 10, UINT32_MAX, options.limitMs)) {
        error = "--limit takes milliseconds, not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--key") {
      if (!value(v)) return false;
      ScriptedInput input;
      input.kind = ScriptedInput::Key;
      if (!ParseTimedCode(v, input)) {
        error =
            "--key takes AT:CODE[:HOLD] (CODE a make code in hex), not '" + std::string(v) + "'";
        return false;
      }
      options.inputs.push_back(input);
    } else if (arg == "--type") {
      if (!value(v)) return false;
      const size_t colon = v.find(':');
      ScriptedInput input;
      input.kind = ScriptedInput::Type;
      bool ok = colon != std::string_view::npos && ParseWhen(v.substr(0, colon), input.when);
      if (ok) {
        input.text = Unescape(v.substr(colon + 1));
        for (const char c : input.text) ok = ok && pc::MakeCodeOf(c) != 0;
      }
      if (!ok) {
        error =
            "--type takes AT:TEXT of letters, digits, spaces and \\r, not '" + std::string(v) + "'";
        return false;
      }
      options.inputs.push_back(input);
    } else if (arg == "--ctrl-break" || arg == "--ctrl-c") {
      if (!value(v)) return false;
      ScriptedInput input;
      input.kind = arg == "--ctrl-c" ? ScriptedInput::CtrlC : ScriptedInput::CtrlBreak;
      if (!ParseWhen(v, input.when)) {
        error = std::string(arg) + " takes milliseconds or @N, not '" + std::string(v) + "'";
        return false;
      }
      options.inputs.push_back(input);
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  return true;
}

}  // namespace trace
