#include "hosts/terminal/terminal_session.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "hosts/terminal/terminfo_facts.h"
#include "hosts/terminal/tty.h"
#include "hosts/terminal/tty_signals.h"

namespace terminal {

namespace {

int Run(TerminalHost& host, int (*show)(TerminalHost& host)) {
  try {
    host.Start();
    const int code = show(host);
    host.Finish(true);
    return code;
  } catch (const ExitRequest& request) {
    host.Finish(false);
    return request.code;
  } catch (const TerminalGone&) {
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

}  // namespace

int RunInTerminal(int (*show)(TerminalHost& host), GraphicsMode graphics, bool verbose) {
  Tty tty;
  if (!tty.Open()) {
    std::fputs("glowbug: needs a terminal\n", stderr);
    return 1;
  }
  tty.SetWakeFd(InstallSignalHandlers());
  std::set_terminate([] {
    EmergencyRestore();
    std::abort();
  });
  const TerminfoFacts facts = ReadTerminfoFacts(tty.fd());
  TerminalHost host(tty, facts, graphics);
  const int code = Run(host, show);
  if (verbose) std::fputs(host.GraphicsReport().c_str(), stderr);
  return code;
}

}  // namespace terminal
