// glowbug: the show in the terminal it is started from, on the software PC with the real
// clock. It writes nothing to standard output. --graphics=auto|console|text says what
// draws it; on a Linux virtual console "auto" loads the program's own character set.
#include <cstdio>
#include <memory>
#include <string_view>

#include "hosts/terminal/frame_probe.h"
#include "hosts/terminal/graphics_option.h"
#include "hosts/terminal/terminal_session.h"
#include "platform/pc/machine.h"

namespace {

int RunShow(terminal::TerminalHost& host) {
  pc::Config config;
  config.clock = pc::Clock::Kind::Real;
  // The program was started by typing its name and Enter at the prompt: the controller
  // holds Enter's release, which the band takes as no key.
  config.port60 = 0x9C;
  pc::Machine machine(config);
  machine.SetHost(&host);
  host.HandOverEarlyKeys(machine);
  const int code = machine.Run();
  // The credits come after the last wait: shown here, the cursor where the program left it.
  host.PresentLast(machine);
  return code;
}

int Refuse(const char* why, std::string_view what) {
  std::fprintf(stderr, "glowbug: %s '%.*s'\n", why, static_cast<int>(what.size()), what.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<terminal::FrameProbe> probe = terminal::FrameProbe::FromEnvironment();
  terminal::SessionOptions options;
  options.probe = probe.get();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    constexpr std::string_view Graphics = "--graphics=";
    if (arg.substr(0, Graphics.size()) != Graphics) return Refuse("unknown option", arg);
    if (!terminal::ParseGraphics(arg.substr(Graphics.size()), options.graphics))
      return Refuse("--graphics takes auto, console or text, not", arg.substr(Graphics.size()));
  }
  return terminal::RunInTerminal(RunShow, options);
}
