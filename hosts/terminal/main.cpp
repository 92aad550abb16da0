// glowbug: the show in the terminal it is started from, on the software PC with the real
// clock. It writes nothing to standard output but --help's text.
#include <cstdio>
#include <string>
#include <string_view>

#include "hosts/terminal/graphics_detect.h"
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
  // The credits come after the last wait: shown here as text, the cursor where the program
  // left it.
  host.PresentLast(machine);
  return code;
}

std::string Usage() {
  return "usage: glowbug [--graphics=" + terminal::GraphicsModeList() +
         "] [--verbose]\n"
         "  --graphics=MODE  the picture: auto (the default) draws the VGA's picture with the\n"
         "                   kitty graphics protocol or sixel where the terminal answers that\n"
         "                   it can and the picture fits, and text cells elsewhere\n"
         "  --verbose        after the show, say on standard error what the terminal answered\n"
         "                   and which output was chosen, and why\n";
}

}  // namespace

int main(int argc, char** argv) {
  terminal::GraphicsMode graphics = terminal::GraphicsMode::Auto;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(Usage().c_str(), stdout);
      return 0;
    }
    if (arg == "--verbose") {
      verbose = true;
    } else if (arg.starts_with("--graphics=") &&
               terminal::GraphicsModeFromName(arg.substr(11), graphics)) {
    } else {
      std::fprintf(stderr, "glowbug: %s: not an option\n%s", argv[i], Usage().c_str());
      return 2;
    }
  }
  return terminal::RunInTerminal(RunShow, graphics, verbose);
}
