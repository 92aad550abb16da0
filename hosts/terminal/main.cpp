// glowbug: the show in the terminal it is started from, on the software PC with the real
// clock. Like the original it takes no arguments; it writes nothing to standard output.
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
  host.Present(machine);
  return code;
}

}  // namespace

int main() {
  return terminal::RunInTerminal(RunShow);
}
