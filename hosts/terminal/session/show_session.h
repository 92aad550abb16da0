// The show's side of one terminal, as bytes: the questions asked at start and the answers
// taken, the output chosen from what the terminal said (once, and again only when the
// terminal changes: a new size, late answers, a resume), the frames, the keys it types, the
// bytes that put it back. It has no tty, no signals and no clock: a host feeds it the
// terminal's bytes and sizes and sends on what it gives back (the tty host from a pty,
// the door from a connection).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/terminal_text/frame_encoder.h"
#include "hosts/terminal/input/input_decoder.h"
#include "hosts/terminal/output/cterm/cterm_screen.h"
#include "hosts/terminal/output/picture/graphics_detect.h"
#include "hosts/terminal/output/screen_output.h"
#include "hosts/terminal/output/terminfo_facts.h"
#include "platform/pc/machine.h"

namespace terminal {

// The terminal's size as its host knows it: cells, and pixels where it tells them (0 x 0).
struct TerminalSize {
  int columns = 80, rows = 25;
  int pixelWidth = 0, pixelHeight = 0;
};

struct SessionSetup {
  TerminfoFacts facts;
  GraphicsMode graphics = GraphicsMode::Text;
  // The terminal is a Linux VT: its own colour numbers, with the program's font or without.
  bool linuxColours = false;
  // "tmux" or "screen" when one runs the terminal.
  std::string multiplexer;
  // The text output on a Linux console that took the program's font (made by the tty host,
  // which holds the console); empty elsewhere.
  std::function<std::unique_ptr<ScreenOutput>(const EncoderTraits&)> console;
  CtermLook cterm;
};

class ShowSession {
 public:
  // The kitty protocol's flags asked for: disambiguate (1), report event types, releases
  // among them (2), report every key as an escape code, the modifier keys too (8).
  static constexpr int KittyFlags = 1 | 2 | 8;

  ShowSession(const SessionSetup& setup, const TerminalSize& size);

  // The first round of questions (synchronized output, the kitty keyboard protocol,
  // pictures), the device attributes last.
  void Ask(std::string& out);
  // The terminal's bytes: its answers are taken, its keys appended to `keys`. Before Begin a
  // round's answers may bring the next round's questions; after it, answers that complete
  // late choose the output again; what the terminal is to get goes into `out`.
  void Feed(const uint8_t* bytes, size_t length, std::vector<Keystroke>& keys, std::string& out);
  // Every round asked so far is answered.
  bool Answered() const;
  // The start-up wait is over, whatever came: the output is chosen.
  void Begin(std::string& out);

  // A new size: the output chosen again and everything drawn again.
  void Resize(const TerminalSize& size, std::string& out);
  // Before the terminal is left to something else (a stop): nothing of the show's output or
  // modes stays in it.
  void Suspend(std::string& out);
  // Back from that: the modes again, the output chosen again for the size it has now.
  void Resume(const TerminalSize& size, std::string& out);

  void Present(const pc::Machine& machine, std::string& out);
  // The last screen, as text cells whatever the output was (a picture is removed first), so
  // that it stays in the terminal when the program has ended.
  void PresentLast(const pc::Machine& machine, std::string& out);
  // The terminal's screen is unknown (after a notice): the next frame is drawn in full.
  void Invalidate() { Output().Invalidate(); }
  // The next moment the output changes with no step of the program (its own blink).
  uint64_t NextChange(const pc::Machine& machine, uint64_t now) const {
    return Output().NextChange(machine, now);
  }
  // A copy of the output as it is, where one output can draw for many terminals of one kind
  // (output.h's Copy); null where it cannot.
  std::unique_ptr<ScreenOutput> CopyOutput() const { return Output().Copy(); }
  // The output's memory let go while another draws for this terminal; made again, knowing
  // nothing of the terminal's screen, when it is next needed.
  void DropOutput() {
    droppedNeedsWholeGrid_ = output_ == nullptr || output_->NeedsWholeGrid();
    output_.reset();
  }

  // Cells in a terminal smaller than 80x25 (a picture the terminal scales fits any).
  bool TooSmall() const;
  // The one line shown instead of the show meanwhile, with the size needed and the size it
  // has, cut to the terminal's width.
  std::string TooSmallNotice() const;

  // A sequence is held unfinished (a lone ESC, an answer in parts); an answer's start.
  bool Holding() const { return decoder_.Holding(); }
  bool HoldingAnswer() const { return decoder_.HoldingAnswer(); }
  void Expire(std::vector<Keystroke>& keys) { decoder_.Expire(keys); }

  // The way out: no picture left, the modes reset (cursor shown, colours, keyboard), and with
  // `atEnd` false the cursor below the show for `size`.
  void End(bool atEnd, const TerminalSize& size, std::string& out);
  // What End would write now, for a fatal fault's handler; changes with the output, whose
  // changes `outputChanges` counts.
  std::string EmergencyBytes() const;
  int outputChanges() const { return outputChanges_; }

  GraphicsMode output() const { return graphicsChoice_.output; }
  // What was asked, found and chosen, in a few lines.
  std::string Report() const;
  // A line for standard error once the terminal is restored; the console kept the show's font.
  std::string Notice() const { return Output().Notice(); }
  bool ConsoleKeptTheShowsFont() const { return Output().KeptTheShowsFont(); }

 private:
  void TakeSize(const TerminalSize& size);
  bool AskNextRound(std::string& out);
  void TakeStartAnswers(std::string& out);
  void TakeLateAnswers(std::string& out);
  // The one place the output is decided, from what the terminal said and its size: the one
  // there is, drawn again, or a new one.
  void ChooseOutput(std::string& out);
  std::unique_ptr<ScreenOutput> MakeOutput() const;
  ScreenOutput& Output() const {
    if (!output_) output_ = MakeOutput();
    return *output_;
  }
  std::string ResetBytes() const;
  std::string BelowTheShow(int rows) const;

  SessionSetup setup_;
  EncoderTraits traits_;
  bool traitsChanged_ = false;
  InputDecoder decoder_;
  GraphicsFacts graphicsFacts_;
  GraphicsChoice graphicsChoice_;
  mutable std::unique_ptr<ScreenOutput> output_;
  bool droppedNeedsWholeGrid_ = true;
  int columns_ = 80, rows_ = 25;
  bool kitty_ = false;
  bool askPictures_ = false;
  int rounds_ = 1;
  bool begun_ = false;
  // The start-up wait ended before the answers did.
  bool answersDue_ = false;
  GraphicsMode outputAtStart_ = GraphicsMode::Text;
  std::string lateNote_;
  int outputChanges_ = 0;
};

}  // namespace terminal
