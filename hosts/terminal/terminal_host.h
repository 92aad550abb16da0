// The software PC's front end in a terminal: every wait of the program presents the screen
// (the frame boundary) and then passes in poll(), taking the terminal's bytes as keystrokes
// as they come and the signals as they come; nothing ever spins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/frame_probe.h"
#include "hosts/terminal/input/input_decoder.h"
#include "hosts/terminal/input/key_timing.h"
#include "hosts/terminal/output/console/linux_console.h"
#include "hosts/terminal/output/frame_encoder.h"
#include "hosts/terminal/output/picture/graphics_detect.h"
#include "hosts/terminal/output/picture/picture_screen.h"
#include "hosts/terminal/output/terminfo_facts.h"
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
  TerminalHost(Tty& tty, const TerminfoFacts& facts, GraphicsMode graphics = GraphicsMode::Text,
               LinuxConsole* console = nullptr, bool linuxColours = false);

  // Raw mode, and the questions to the terminal (synchronized output, the kitty keyboard
  // protocol, pictures), answered before the show starts; keys typed meanwhile are kept.
  // Then the output is chosen: a picture where the terminal draws one, else text.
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
  bool ConsoleKeptTheShowsFont() const { return consoleKeptFont_; }

  const EncoderTraits& traits() const { return encoder_.traits(); }
  const GraphicsChoice& graphicsChoice() const { return graphicsChoice_; }
  // What was asked, found and chosen, in a few lines.
  std::string GraphicsReport() const;

 private:
  void HandleSignals(pc::Machine& machine);
  bool TakeInput(pc::Machine& machine);
  void Deliver(pc::Machine& machine, uint64_t nowUs);
  // The console's font follows plane 2: the program's set, or the console's own for the
  // ordinary one.
  void FollowCharacterSet(const pc::Machine& machine);
  void DrawDirect(bool direct);
  void Suspend();
  void Resume();
  // The terminal's size as it is now, for the encoder (which then draws everything again).
  void RefreshSize();
  // The output for the terminal's size as it is now: the picture laid out again, or text
  // when it no longer fits.
  void ChooseOutput();
  std::string ResetBytes() const;

  Tty& tty_;
  TerminfoFacts facts_;
  FrameEncoder encoder_;
  InputDecoder decoder_;
  GraphicsMode graphicsAsked_;
  GraphicsFacts graphicsFacts_;
  GraphicsChoice graphicsChoice_;
  PictureScreen picture_;
  KeyTiming timing_;
  int columns_ = 80, rows_ = 25;
  LinuxConsole* console_;
  // The glyphs the console holds while it shows the program's font.
  std::vector<uint8_t> programGlyphs_;
  // Why the console was given up during the run, said once the terminal is restored.
  std::string notice_;
  bool consoleKeptFont_ = false;
  FrameProbe* probe_ = nullptr;
  bool kitty_ = false;
  bool finished_ = false;
  uint64_t escapeDeadline_ = 0;
  // Signals that came while the questions were out, taken when the show runs.
  PendingSignals deferred_;
  std::vector<Keystroke> keys_;
  std::vector<Keystroke> earlyKeys_;
  KeyBytes bytes_;
  std::string out_;
};

}  // namespace terminal
