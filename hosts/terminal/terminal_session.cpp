#include "hosts/terminal/terminal_session.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "common/files/file_bytes.h"
#include "common/files/file_error.h"
#include "common/files/shown_name.h"
#include "hosts/terminal/door/door32_sys.h"
#include "hosts/terminal/output/console/linux_console.h"
#include "hosts/terminal/output/terminfo_facts.h"
#include "hosts/terminal/tty/tty.h"
#include "hosts/terminal/tty/tty_signals.h"

namespace terminal {

namespace {

// The run on `host` with every way out, the terminal restored on each.
int RunOnHost(Tty& tty, TerminalHost& host, int (*show)(TerminalHost& host), bool verbose,
              FrameProbe* probe) {
  tty.SetWakeFd(InstallSignalHandlers());
  if (probe != nullptr) probe->TakeSignals();
  std::set_terminate([] {
    EmergencyRestore();
    std::abort();
  });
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
    std::fprintf(stderr, "glowbug: the machine stopped: %s\n",
                 files::ShownName(fault.what()).c_str());
    return pc::MachineFault;
  } catch (...) {
    finish(false);
    std::fputs("glowbug: the machine stopped\n", stderr);
    return pc::MachineFault;
  }
}

// Standard input and output are one file, the connection a door is run on.
bool StandardInputIsTheConnection() {
  struct stat in {
  }, out{};
  return fstat(0, &in) == 0 && fstat(1, &out) == 0 && in.st_dev == out.st_dev &&
         in.st_ino == out.st_ino;
}

// The connection a door runs on: the drop file's handle, or standard input and output.
int DoorConnection(const std::string& dropFile, Door32& door) {
  if (dropFile.empty()) {
    struct stat in {
    }, out{};
    if (fstat(0, &in) != 0 || fstat(1, &out) != 0 || in.st_dev != out.st_dev ||
        in.st_ino != out.st_ino) {
      std::fputs("glowbug: --door needs one connection on standard input and output\n", stderr);
      return -1;
    }
    return 0;
  }
  std::string text;
  try {
    const std::vector<uint8_t> bytes = files::ReadFileBytes(dropFile, 4096, "a DOOR32.SYS");
    text.assign(bytes.begin(), bytes.end());
  } catch (const files::FileError& error) {
    std::fprintf(stderr, "glowbug: %s\n", error.what());
    return -1;
  }
  std::string why;
  if (!ParseDoor32(text, door, why)) {
    std::fprintf(stderr, "glowbug: %s: %s\n", files::ShownName(dropFile).c_str(), why.c_str());
    return -1;
  }
  if (!door.Ansi()) {
    std::fprintf(stderr, "glowbug: %s: the caller's terminal has no ANSI (emulation 0)\n",
                 files::ShownName(dropFile).c_str());
    return -1;
  }
  // The local console: the door runs where the BBS's own terminal is, standard input.
  return door.comm == Door32::Comm::Local ? 0 : door.handle;
}

}  // namespace

int RunAsDoor(int (*show)(TerminalHost& host), const std::string& dropFile, GraphicsMode graphics,
              bool verbose, const CtermLook& look) {
  Door32 door;
  const int fd = DoorConnection(dropFile, door);
  if (fd < 0) return 1;
  Tty tty;
  // A BBS that runs its doors on their standard input and output may still write a handle of
  // its own process into the drop file, which means nothing here: that connection serves.
  if (!tty.AdoptConnection(fd) &&
      !(fd != 0 && StandardInputIsTheConnection() && tty.AdoptConnection(0))) {
    std::fprintf(stderr,
                 "glowbug: the door's connection (descriptor %d) is no socket or terminal\n", fd);
    return 1;
  }
  SessionSetup setup;
  setup.cterm = look;
  // Nothing of a socket's modes is asked, terminfo's reading of them included.
  setup.facts = ReadTerminfoFacts(tty.socket() ? -1 : tty.fd());
  if (setup.facts.noCursorAddressing) {
    std::fprintf(stderr, "glowbug: the terminal cannot place its cursor (TERM=%s)\n",
                 files::ShownName(setup.facts.term).c_str());
    return 1;
  }
  setup.graphics = graphics == GraphicsMode::Console ? GraphicsMode::Text : graphics;
  // The BBS's environment is not the caller's: no multiplexer is taken from it.
  TerminalHost host(tty, setup);
  return RunOnHost(tty, host, show, verbose, nullptr);
}

int RunInTerminal(int (*show)(TerminalHost& host), GraphicsMode graphics, bool verbose,
                  FrameProbe* probe, const CtermLook& look) {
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
  SetEmergencyHook(EmergencyConsoleRestore);
  // On a VT its own colour numbers serve, with the program's font or without it.
  const bool vt = found != LinuxConsole::Found::NotConsole || IsLinuxVt(tty.fd());
  if (vt && VtInUnicode(tty.fd())) facts.utf8 = true;
  TerminalHost host(tty, facts, graphics,
                    found == LinuxConsole::Found::Console ? &console : nullptr, vt, look);
  return RunOnHost(tty, host, show, verbose, probe);
}

}  // namespace terminal
