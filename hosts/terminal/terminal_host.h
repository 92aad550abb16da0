// The software PC's front end in a terminal: every wait of the program presents the screen
// (the frame boundary) and then passes in poll(), taking the terminal's bytes as keystrokes
// as they come and the signals as they come; nothing ever spins.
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
  TerminalHost(Tty& tty, const TerminfoFacts& facts, GraphicsMode graphics = GraphicsMode::Text,
               LinuxConsole* console = nullptr, bool linuxColours = false);

  // Raw mode, and the questions to the terminal (synchronized output, the kitty keyboard
  // protocol, pictures; the sixel area only where the answers leave sixel open), answered
  // before the show starts; keys typed meanwhile are kept.
  // Then the output is chosen: a picture where the terminal draws one, else text; answers
  // still on their way after the wait choose again when they come.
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
  bool ConsoleKeptTheShowsFont() const { return output_->KeptTheShowsFont(); }

  // What was asked, found and chosen, in a few lines.
  std::string GraphicsReport() const;

 private:
  // The answers as far as they came: the output chosen from them, synchronized output, the
  // kitty keyboard protocol.
  void TakeStartAnswers();
  // Answers that complete after the start-up wait: the output is chosen again from them,
  // and the next frame is drawn in it.
  void TakeLateAnswers();
  // The second round of questions, when the first round's answers leave sixel open; false
  // when there is none to ask.
  bool AskNextRound();
  void HandleSignals(pc::Machine& machine);
  // Cells in a terminal smaller than 80x25 (a picture the terminal scales fits any).
  bool TooSmall() const;
  // While the terminal is too small: a one-line notice with the size needed and the size it
  // has, and no frames; signals are served, keys kept for the show, but Ctrl-C and SIGINT
  // end the run as SIGINT does.
  void HoldWhileTooSmall(pc::Machine& machine);
  bool TakeInput(pc::Machine& machine);
  void Deliver(pc::Machine& machine, uint64_t nowUs);
  void Suspend();
  void Resume();
  // The terminal's size as it is now, for the output (which then draws everything again).
  void RefreshSize();
  // The output for the terminal as it is now, chosen from what it answered and its size:
  // the one there is, drawn again, or a new one (a picture laid out again, text when it no
  // longer fits, a picture when late answers bring one).
  void ChooseOutput();
  std::unique_ptr<ScreenOutput> MakeOutput() const;
  std::string ResetBytes() const;
  // The cursor's place after an end that is not the program's: the row below the show.
  std::string BelowTheShow() const;
  // What a fatal fault's handler writes, made again whenever the output changes.
  void ArmEmergency();

  Tty& tty_;
  TerminfoFacts facts_;
  // How text cells are drawn, for whichever output draws them.
  EncoderTraits traits_;
  bool traitsChanged_ = false;
  InputDecoder decoder_;
  GraphicsMode graphicsAsked_;
  GraphicsFacts graphicsFacts_;
  GraphicsChoice graphicsChoice_;
  std::unique_ptr<ScreenOutput> output_;
  KeyTiming timing_;
  int columns_ = 80, rows_ = 25;
  LinuxConsole* console_;
  FrameProbe* probe_ = nullptr;
  bool kitty_ = false;
  // The picture questions are asked at all; the rounds of questions asked so far.
  bool askPictures_ = false;
  int rounds_ = 1;
  // The start-up wait ended before the answers did.
  bool answersDue_ = false;
  GraphicsMode outputAtStart_ = GraphicsMode::Text;
  // For --verbose: what the late answers changed.
  std::string lateNote_;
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
