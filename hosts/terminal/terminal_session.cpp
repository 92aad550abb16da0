#include "hosts/terminal/terminal_session.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "hosts/terminal/linux_console.h"
#include "hosts/terminal/terminfo_facts.h"
#include "hosts/terminal/tty.h"
#include "hosts/terminal/tty_signals.h"

namespace terminal {

int RunInTerminal(int (*show)(TerminalHost& host), const SessionOptions& options) {
  Tty tty;
  if (!tty.Open()) {
    std::fputs("glowbug: needs a terminal\n", stderr);
    return 1;
  }
  LinuxConsole console;
  LinuxConsole::Found found = LinuxConsole::Found::NotConsole;
  if (options.graphics != Graphics::Text) {
    std::string why;
    found = console.Open(tty.fd(), why);
    if (found == LinuxConsole::Found::NotConsole && options.graphics == Graphics::Console) {
      std::fputs("glowbug: --graphics=console needs a Linux virtual console in text mode\n",
                 stderr);
      return 1;
    }
    if (found == LinuxConsole::Found::Refused)
      std::fprintf(stderr, "glowbug: %s; drawing with the console's own characters\n", why.c_str());
  }
  tty.SetWakeFd(InstallSignalHandlers());
  SetEmergencyHook(EmergencyConsoleRestore);
  std::set_terminate([] {
    EmergencyRestore();
    std::abort();
  });
  const TerminfoFacts facts = ReadTerminfoFacts(tty.fd());
  // On a VT its own colour numbers serve, with the program's font or without it.
  const bool vt = found != LinuxConsole::Found::NotConsole || IsLinuxVt(tty.fd());
  TerminalHost host(tty, facts, found == LinuxConsole::Found::Console ? &console : nullptr, vt);
  host.SetProbe(options.probe);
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

}  // namespace terminal
