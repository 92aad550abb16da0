// glowbug: the show in the terminal it is started from, on the software PC with the real
// clock. Like the original it takes no arguments; it writes nothing to standard output.
#include <cstdio>
#include <exception>

#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/terminfo_facts.h"
#include "hosts/terminal/tty.h"
#include "hosts/terminal/tty_signals.h"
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
  host.Finish(true);
  return code;
}

}  // namespace

int main() {
  terminal::Tty tty;
  if (!tty.Open()) {
    std::fputs("glowbug: needs a terminal\n", stderr);
    return 1;
  }
  tty.SetWakeFd(terminal::InstallSignalHandlers());
  std::set_terminate([] {
    terminal::EmergencyRestore();
    std::abort();
  });
  const terminal::TerminfoFacts facts = terminal::ReadTerminfoFacts(tty.fd());
  terminal::TerminalHost host(tty, facts);
  try {
    host.Start();
    return RunShow(host);
  } catch (const terminal::ExitRequest& request) {
    host.Finish(false);
    return request.code;
  } catch (const terminal::TerminalGone&) {
    host.Finish(false);
    std::fputs("glowbug: the terminal went away\n", stderr);
    return 1;
  } catch (const std::exception& fault) {
    host.Finish(false);
    std::fprintf(stderr, "glowbug: the machine stopped: %s\n", fault.what());
    return 70;
  } catch (...) {
    host.Finish(false);
    std::fputs("glowbug: the machine stopped\n", stderr);
    return 70;
  }
}
