#include "hosts/terminal/terminal_session.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "hosts/terminal/terminfo_facts.h"
#include "hosts/terminal/tty.h"
#include "hosts/terminal/tty_signals.h"

namespace terminal {

int RunInTerminal(int (*show)(TerminalHost& host)) {
  Tty tty;
  if (!tty.Open()) {
    std::fputs("glowbug: needs a terminal\n", stderr);
    return 1;
  }
  const TerminfoFacts facts = ReadTerminfoFacts(tty.fd());
  if (facts.noCursorAddressing) {
    std::fprintf(stderr, "glowbug: the terminal cannot place its cursor (TERM=%s)\n",
                 facts.term.c_str());
    return 1;
  }
  tty.SetWakeFd(InstallSignalHandlers());
  std::set_terminate([] {
    EmergencyRestore();
    std::abort();
  });
  TerminalHost host(tty, facts);
  try {
    host.Start();
    const int code = show(host);
    host.Finish(true);
    return code;
  } catch (const ExitRequest& request) {
    host.Finish(false);
    EndBySignal(request.signal);
    return 128 + request.signal;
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

}  // namespace terminal
