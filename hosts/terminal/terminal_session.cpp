#include "hosts/terminal/terminal_session.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "common/files/shown_name.h"
#include "hosts/terminal/output/console/linux_console.h"
#include "hosts/terminal/output/terminfo_facts.h"
#include "hosts/terminal/tty/tty.h"
#include "hosts/terminal/tty/tty_signals.h"

namespace terminal {

int RunInTerminal(int (*show)(TerminalHost& host), GraphicsMode graphics, bool verbose,
                  FrameProbe* probe) {
  Tty tty;
  if (!tty.Open()) {
    std::fputs("glowbug: needs a terminal\n", stderr);
    return 1;
  }
  LinuxConsole console;
  LinuxConsole::Found found = LinuxConsole::Found::NotConsole;
  if (graphics == GraphicsMode::Auto || graphics == GraphicsMode::Console) {
    std::string why;
    found = console.Open(tty.fd(), why);
    if (found == LinuxConsole::Found::NotConsole && graphics == GraphicsMode::Console) {
      std::fputs("glowbug: --graphics=console needs a Linux virtual console in text mode\n",
                 stderr);
      return 1;
    }
    if (found == LinuxConsole::Found::Refused)
      std::fprintf(stderr, "glowbug: %s; drawing with the console's own characters\n", why.c_str());
    // Pictures have no place on a VT: the program's characters in it, or the text output.
    if (found == LinuxConsole::Found::Console)
      graphics = GraphicsMode::Console;
    else if (found == LinuxConsole::Found::Refused)
      graphics = GraphicsMode::Text;
  }
  TerminfoFacts facts = ReadTerminfoFacts(tty.fd());
  if (facts.noCursorAddressing) {
    std::fprintf(stderr, "glowbug: the terminal cannot place its cursor (TERM=%s)\n",
                 files::ShownName(facts.term).c_str());
    return 1;
  }
  tty.SetWakeFd(InstallSignalHandlers());
  SetEmergencyHook(EmergencyConsoleRestore);
  if (probe != nullptr) probe->TakeSignals();
  std::set_terminate([] {
    EmergencyRestore();
    std::abort();
  });
  // On a VT its own colour numbers serve, with the program's font or without it.
  const bool vt = found != LinuxConsole::Found::NotConsole || IsLinuxVt(tty.fd());
  if (vt && VtInUnicode(tty.fd())) facts.utf8 = true;
  TerminalHost host(tty, facts, graphics,
                    found == LinuxConsole::Found::Console ? &console : nullptr, vt);
  host.SetProbe(probe);
  // The terminal restored, then what was asked, found and chosen.
  auto finish = [&](bool atEnd) {
    host.Finish(atEnd);
    if (verbose) std::fputs(host.GraphicsReport().c_str(), stderr);
  };
  try {
    host.Start();
    const int code = show(host);
    finish(true);
    // A console left with the show's font is not a show that went well.
    return code == 0 && host.ConsoleKeptTheShowsFont() ? 1 : code;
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
