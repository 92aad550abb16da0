// The software PC's front end in a terminal: every wait of the program presents the screen
// (the frame boundary) and then passes in poll(), taking the terminal's bytes as keystrokes
// as they come and the signals as they come; nothing ever spins. What the terminal is told
// and shown is the session's (session/show_session.h); this drives it from the tty, the
// signals and the real clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/terminal_text/frame_encoder.h"
#include "hosts/terminal/input/input_decoder.h"
#include "hosts/terminal/input/key_timing.h"
#include "hosts/terminal/output/console/linux_console.h"
#include "hosts/terminal/output/picture/graphics_detect.h"
#include "hosts/terminal/output/screen_output.h"
#include "hosts/terminal/output/terminfo_facts.h"
#include "hosts/terminal/session/show_session.h"
#include "hosts/terminal/test_hooks/frame_probe.h"
#include "hosts/terminal/tty/tty.h"
#include "hosts/terminal/tty/tty_signals.h"
#include "platform/pc/machine.h"

namespace terminal {

class TerminalHost final : public pc::Host {
 public:
  // After a lone ESC this long without another byte, it is the Esc key.
  static constexpr uint64_t EscapeTimeoutUs = 50000;
  // The longest wait for the rest of an answer of the terminal, at start for all of them, and
  // later for one that comes in parts.
  static constexpr uint64_t AnswerTimeoutUs = 500000;
  // Keys typed during the start-up questions that are kept: many times the 15 the BIOS
  // buffer holds.
  static constexpr size_t MostEarlyKeys = 256;

  // `console`: the Linux console opened on the same terminal, whose font and colours then
  // follow the program's; `linuxColours`: the terminal is a Linux VT (with or without it).
  // `look`: what CTerm is told of the show's colours.
  TerminalHost(Tty& tty, const TerminfoFacts& facts, GraphicsMode graphics = GraphicsMode::Text,
               LinuxConsole* console = nullptr, bool linuxColours = false,
               const CtermLook& look = {});
  // The same over a session set up by the caller (the door's).
  TerminalHost(Tty& tty, const SessionSetup& setup);

  // Raw mode, and the session's questions to the terminal, answered before the show starts
  // (or the wait for them over); keys typed meanwhile are kept. Then the session chooses the
  // output; answers still on their way after the wait choose again when they come.
  void Start();
  // Keys that came before the machine ran, given to it at its time 0.
  void HandOverEarlyKeys(pc::Machine& machine);

  void Frame(pc::Machine& machine, uint32_t microseconds) override;
  void WaitUntil(pc::Machine& machine, uint64_t us) override;

  // The screen as the machine holds it now.
  void Present(const pc::Machine& machine);
  // The last screen, as text whatever the output was, so that it stays in the terminal
  // when the program has ended: the picture is removed first.
  void PresentLast(const pc::Machine& machine);
  void SetProbe(FrameProbe* probe) { probe_ = probe; }
  // The way out: the cursor shows, the colours are reset, the keyboard mode is popped, the
  // input typed ahead is dropped, the modes are as found and a console has its own font and
  // colours back. `atEnd`: the program finished, and the cursor stays where it put it;
  // otherwise the cursor goes below the picture.
  void Finish(bool atEnd);
  // The console refused its own font back at Finish, and standard error says so.
  bool ConsoleKeptTheShowsFont() const { return session_.ConsoleKeptTheShowsFont(); }

  // What was asked, found and chosen, in a few lines.
  std::string GraphicsReport() const { return session_.Report(); }

 private:
  void HandleSignals(pc::Machine& machine);
  // While the terminal is too small: a one-line notice with the size needed and the size it
  // has, and no frames; signals are served, keys kept for the show, but Ctrl-C and SIGINT
  // end the run as SIGINT does.
  void HoldWhileTooSmall(pc::Machine& machine);
  bool TakeInput(pc::Machine& machine);
  void Deliver(pc::Machine& machine, uint64_t nowUs);
  void Suspend();
  void Resume();
  TerminalSize SizeNow() const;
  // The terminal's size as it is now, for the session (which then draws everything again).
  void Resized();
  // Sends what the session gave, and arms the fault handler again if the output changed.
  void Send();
  // What a fatal fault's handler writes, made again whenever the output changes.
  void ArmEmergency();

  Tty& tty_;
  ShowSession session_;
  KeyTiming timing_;
  FrameProbe* probe_ = nullptr;
  bool finished_ = false;
  int armedFor_ = -1;
  uint64_t escapeDeadline_ = 0;
  // Signals that came while the questions were out, taken when the show runs.
  PendingSignals deferred_;
  std::vector<Keystroke> keys_;
  std::vector<Keystroke> earlyKeys_;
  KeyBytes bytes_;
  std::string out_;
};

}  // namespace terminal
