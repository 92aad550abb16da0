#include "hosts/terminal/terminal_session.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "hosts/terminal/terminfo_facts.h"
#include "hosts/terminal/tty.h"
#include "hosts/terminal/tty_signals.h"

namespace terminal {

int RunInTerminal(int (*show)(TerminalHost& host), GraphicsMode graphics, bool verbose) {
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
  TerminalHost host(tty, facts, graphics);
  // The terminal restored, then what was asked, found and chosen.
  auto finish = [&](bool atEnd) {
    host.Finish(atEnd);
    if (verbose) std::fputs(host.GraphicsReport().c_str(), stderr);
  };
  try {
    host.Start();
    const int code = show(host);
    finish(true);
    return code;
  } catch (const ExitRequest& request) {
    finish(false);
    EndBySignal(request.signal);
    return 128 + request.signal;
  } catch (const TerminalGone&) {
    finish(false);
    std::fputs("glowbug: the terminal went away\n", stderr);
    return 1;
  } catch (const std::exception& fault) {
    finish(false);
    std::fprintf(stderr, "glowbug: the machine stopped: %s\n", fault.what());
    return 70;
  } catch (...) {
    finish(false);
    std::fputs("glowbug: the machine stopped\n", stderr);
    return 70;
  }
}

}  // namespace terminal
