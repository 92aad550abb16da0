#include "hosts/terminal/terminal_host.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "hosts/terminal/output/console/console_screen.h"
#include "hosts/terminal/output/picture/picture_screen.h"
#include "hosts/terminal/output/text_screen.h"
#include "hosts/terminal/tty/tty_signals.h"
#include "platform/pc/key_gestures.h"
#include "platform/vga_mode3.h"

namespace terminal {

namespace {

// The kitty protocol's flags asked for: disambiguate (1), report event types, releases
// among them (2), report every key as an escape code, the modifier keys too (8).
constexpr int KittyFlags = 1 | 2 | 8;

// Ctrl-C as the terminal tells it, a byte 03h or a kitty key report: C with Ctrl, no Alt.
bool IsCtrlC(const Keystroke& k) {
  constexpr uint16_t CKey = 0x2E;
  return k.code == CKey && k.kind != Keystroke::Up && (k.modifiers & CtrlKey) != 0 &&
         (k.modifiers & AltKey) == 0;
}

uint64_t SteadyUs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

EncoderTraits TraitsOf(const TerminfoFacts& facts, bool linuxColours) {
  EncoderTraits t;
  t.depth = linuxColours ? ColourDepth::LinuxConsole : ChooseColourDepth(facts.colour);
  // A VT blinks and erases in the background colour whatever terminfo says.
  t.blink = facts.blink || linuxColours;
  // Erases fill with the background colour, never with reverse video.
  t.bce = (facts.bce || linuxColours) && !facts.noColour;
  t.utf8 = facts.utf8;
  if (!facts.utf8)
    t.lineDrawing =
        LineDrawingFrom(facts.enterLineDrawing, facts.exitLineDrawing, facts.lineDrawingPairs);
  t.monochrome = facts.noColour;
  return t;
}

}  // namespace

TerminalHost::TerminalHost(Tty& tty, const TerminfoFacts& facts, GraphicsMode graphics,
                           LinuxConsole* console, bool linuxColours)
    : tty_(tty),
      facts_(facts),
      traits_(TraitsOf(facts, linuxColours)),
      graphicsAsked_(graphics),
      console_(console) {
  graphicsFacts_.multiplexer = MultiplexerFromEnvironment();
  graphicsFacts_.noColour = facts.noColour;
  RefreshSize();
  // Text until the answers choose: a console's cells, or the plain ones.
  output_ = MakeOutput();
}

void TerminalHost::RefreshSize() {
  tty_.Size(columns_, rows_);
  if (output_) output_->SetTerminalSize(columns_, rows_);
  GraphicsFacts& f = graphicsFacts_;
  f.columns = columns_;
  f.rows = rows_;
  tty_.PixelSize(f.ioctlWidth, f.ioctlHeight);
  const CellGrid& known = graphicsChoice_.grid;
  if (f.ioctlWidth == 0 && f.cellWidth == 0 && known.cellWidth > 0) {
    // Answers come once, at start; the cells keep their size when the window changes.
    f.windowWidth = columns_ * known.cellWidth;
    f.windowHeight = rows_ * known.cellHeight;
  }
}

namespace {

bool IsPicture(GraphicsMode mode) {
  return mode == GraphicsMode::Kitty || mode == GraphicsMode::Sixel;
}

}  // namespace

std::unique_ptr<ScreenOutput> TerminalHost::MakeOutput() const {
  const GraphicsChoice& c = graphicsChoice_;
  if (IsPicture(c.output)) return std::make_unique<PictureScreen>(c.output, c.layout);
  // A console opened at start takes the program's font, whatever the text choice says.
  if (console_ != nullptr) return std::make_unique<ConsoleScreen>(traits_, *console_, tty_);
  return std::make_unique<TextScreen>(traits_, columns_, rows_);
}

void TerminalHost::ChooseOutput() {
  const GraphicsChoice before = graphicsChoice_;
  graphicsChoice_ = ChooseGraphics(graphicsAsked_, graphicsFacts_);
  const GraphicsChoice& now = graphicsChoice_;
  // The same output where nothing it depends on changed: a console keeps the font it loaded,
  // a picture stays in the terminal's memory; it is all drawn again.
  const bool same = !traitsChanged_ && now.output == before.output &&
                    (!IsPicture(now.output) || now.layout == before.layout);
  std::string bytes;
  if (same) {
    output_->Invalidate();
  } else {
    output_->Remove(bytes);
    output_ = MakeOutput();
    traitsChanged_ = false;
  }
  if (!bytes.empty()) tty_.Write(bytes);
  ArmEmergency();
}

std::string TerminalHost::BelowTheShow() const {
  if (rows_ > Mode3Rows) return "\x1b[26H";
  return "\x1b[" + std::to_string(rows_) + "H\r\n";
}

void TerminalHost::ArmEmergency() {
  // A fault takes the picture away as every other way out does, and leaves the prompt below.
  std::string bytes;
  output_->Erase(bytes);
  bytes += ResetBytes();
  bytes += BelowTheShow();
  SetEmergencyRestore(tty_.fd(), tty_.foundModes(), bytes.data(), bytes.size());
}

std::string TerminalHost::GraphicsReport() const {
  std::string s = DescribeGraphics(graphicsAsked_, graphicsFacts_, graphicsChoice_);
  s += lateNote_;
  output_->Describe(s);
  return s;
}

std::string TerminalHost::ResetBytes() const {
  std::string bytes;
  if (traits_.sync) bytes += "\x1b[?2026l";
  if (kitty_) bytes += "\x1b[<u";
  if (!traits_.utf8) bytes += traits_.lineDrawing.exit;
  bytes += "\x1b[0m\x1b[?25h";
  return bytes;
}

void TerminalHost::Start() {
  tty_.EnterRaw();
  SetEmergencyRestore(tty_.fd(), tty_.foundModes(), "\x1b[0m\x1b[?25h", 10);
  // The picture questions go before the device attributes, which close the round.
  askPictures_ = graphicsAsked_ != GraphicsMode::Text && graphicsAsked_ != GraphicsMode::Console &&
                 !(graphicsAsked_ == GraphicsMode::Auto && !graphicsFacts_.multiplexer.empty());
  std::string questions(StartupQuestions);
  if (askPictures_ && questions.ends_with(DeviceAttributesQuestion))
    questions.insert(questions.size() - DeviceAttributesQuestion.size(), GraphicsQueries);
  tty_.Write(questions);
  // Both rounds share the one wait: the first frame is never later for the second.
  const uint64_t until = SteadyUs() + AnswerTimeoutUs;
  uint8_t buffer[256];
  while (!AnswersComplete(decoder_.replies(), rounds_) || AskNextRound()) {
    const uint64_t now = SteadyUs();
    if (now >= until) break;
    // Before every read, as input that never pauses (a paste) would keep them waiting; the
    // others wait for the show: a stop, a new size, a Ctrl-Break.
    const PendingSignals s = TakeSignals();
    if (s.terminate != 0) throw ExitRequest{s.terminate};
    deferred_.stop |= s.stop;
    deferred_.resumed |= s.resumed;
    deferred_.resized |= s.resized;
    deferred_.interrupts += s.interrupts;
    if (!tty_.WaitInput(until - now)) continue;
    const size_t n = tty_.Read(buffer, sizeof buffer);
    decoder_.Feed(buffer, n, earlyKeys_);
    // The keys typed before the machine starts all reach it at its time 0, where the BIOS
    // keeps 15 of them and drops the rest; a paste of a megabyte would only cost time.
    if (earlyKeys_.size() > MostEarlyKeys) earlyKeys_.resize(MostEarlyKeys);
  }
  // The show starts now whatever came; answers still on their way are taken when they come.
  answersDue_ = !AnswersComplete(decoder_.replies(), rounds_);
  TakeStartAnswers();
  outputAtStart_ = graphicsChoice_.output;
}

bool TerminalHost::AskNextRound() {
  if (rounds_ > 1 || !askPictures_) return false;
  TakeAnswers(decoder_.replies(), graphicsFacts_);
  if (!SixelLeftOpen(graphicsAsked_, graphicsFacts_)) return false;
  rounds_ = 2;
  tty_.Write(SixelAreaQuestions);
  return true;
}

void TerminalHost::TakeStartAnswers() {
  const TerminalReplies& r = decoder_.replies();
  TakeAnswers(r, graphicsFacts_);
  const bool sync = r.syncMode == 1 || r.syncMode == 2;
  if (sync != traits_.sync) {
    traits_.sync = sync;
    traitsChanged_ = true;
  }
  ChooseOutput();
  if (r.kittyFlags >= 0 && !kitty_) {
    kitty_ = true;
    tty_.Write("\x1b[>" + std::to_string(KittyFlags) + "u");
  }
  ArmEmergency();
}

void TerminalHost::TakeLateAnswers() {
  if (!answersDue_ || !AnswersComplete(decoder_.replies(), rounds_)) return;
  // A late first round may leave the sixel area to ask; what it tells counts meanwhile.
  answersDue_ = AskNextRound();
  TakeStartAnswers();
  const std::string after(GraphicsModeName(graphicsChoice_.output));
  lateNote_ = "the answers came after the start-up wait; ";
  if (graphicsChoice_.output == outputAtStart_)
    lateNote_ += after + " all along\n";
  else
    lateNote_ +=
        std::string(GraphicsModeName(outputAtStart_)) + " until then, " + after + " from then on\n";
}

void TerminalHost::HandOverEarlyKeys(pc::Machine& machine) {
  // An answer cut off by the end of the start-up wait gets an answer's wait from the
  // machine's start, as one cut off later would: its rest is not to be typed as keys.
  escapeDeadline_ = machine.Now() + (decoder_.HoldingAnswer() ? AnswerTimeoutUs : EscapeTimeoutUs);
  keys_.swap(earlyKeys_);
  Deliver(machine, machine.Now());
}

void TerminalHost::Present(const pc::Machine& machine) {
  out_.clear();
  output_->Present(machine, out_);
  if (!out_.empty()) tty_.Write(out_);
  if (probe_ != nullptr) probe_->Frame(machine, out_.size());
}

void TerminalHost::PresentLast(const pc::Machine& machine) {
  if (IsPicture(graphicsChoice_.output)) {
    std::string bytes;
    output_->Remove(bytes);
    tty_.Write(bytes);
    output_ = std::make_unique<TextScreen>(traits_, columns_, rows_);
  }
  Present(machine);
  if (probe_ != nullptr) probe_->State(machine, "end");
}

bool TerminalHost::TooSmall() const {
  // A picture the terminal scales fits any size; cells need the PC's 80x25.
  return output_->NeedsWholeGrid() && (columns_ < Mode3Columns || rows_ < Mode3Rows);
}

void TerminalHost::HoldWhileTooSmall(pc::Machine& machine) {
  if (!TooSmall()) return;
  // A show cut off would hide the banner, and nobody would know a key is awaited: the
  // show waits instead, as in a stop, and the machine's timeline moves on after it.
  int noticeColumns = 0, noticeRows = 0;
  uint8_t buffer[1024];
  while (TooSmall()) {
    if (noticeColumns != columns_ || noticeRows != rows_) {
      noticeColumns = columns_;
      noticeRows = rows_;
      std::string notice = "glowbug needs " + std::to_string(Mode3Columns) + "x" +
                           std::to_string(Mode3Rows) + " cells; this terminal has " +
                           std::to_string(columns_) + "x" + std::to_string(rows_);
      if (notice.size() > static_cast<size_t>(columns_))
        notice.resize(static_cast<size_t>(columns_));
      tty_.Write("\x1b[0m\x1b[?25l\x1b[2J\x1b[H" + notice);
    }
    if (tty_.WaitInput(1000000)) {
      // Keys typed meanwhile are kept for the show; a late answer may bring a picture.
      const size_t n = tty_.Read(buffer, sizeof buffer);
      decoder_.Feed(buffer, n, keys_);
      TakeLateAnswers();
      if (decoder_.Holding()) escapeDeadline_ = machine.Now() + AnswerTimeoutUs;
      // A person at a terminal too small for the show who presses Ctrl-C means to leave, and
      // the program, held, cannot take the key: the run ends as a SIGINT ends a process.
      for (const Keystroke& k : keys_)
        if (IsCtrlC(k)) throw ExitRequest{SIGINT};
    }
    const PendingSignals s = TakeSignals();
    if (s.terminate != 0) throw ExitRequest{s.terminate};
    // A SIGINT from outside, too: no Ctrl-Break could reach the program before the terminal
    // grows, which may be never.
    if (s.interrupts > 0) throw ExitRequest{SIGINT};
    if (s.stop) Suspend();
    if (s.resized || s.resumed || s.stop) {
      RefreshSize();
      ChooseOutput();
    }
  }
  // The notice is on the screen: everything is drawn again.
  output_->Invalidate();
  Deliver(machine, machine.Now());
}

void TerminalHost::Frame(pc::Machine& machine, uint32_t) {
  HoldWhileTooSmall(machine);
  Present(machine);
  if (probe_ != nullptr) probe_->HoldIfAsked(machine);
}

void TerminalHost::Deliver(pc::Machine& machine, uint64_t nowUs) {
  bytes_.clear();
  for (const Keystroke& k : keys_) timing_.Arrive(k, nowUs, bytes_);
  keys_.clear();
  for (const uint8_t b : bytes_) machine.QueueKeyByte(nowUs, b);
}

bool TerminalHost::TakeInput(pc::Machine& machine) {
  uint8_t buffer[1024];
  const size_t n = tty_.Read(buffer, sizeof buffer);
  if (n == 0) return false;
  decoder_.Feed(buffer, n, keys_);
  TakeLateAnswers();
  const uint64_t now = machine.Now();
  escapeDeadline_ = now + (decoder_.HoldingAnswer() ? AnswerTimeoutUs : EscapeTimeoutUs);
  const bool any = !keys_.empty();
  Deliver(machine, now);
  return any;
}

void TerminalHost::Suspend() {
  // Nothing of the picture under the shell meanwhile.
  // Whatever runs meanwhile gets the console's own characters; the next frame loads the
  // program's again.
  std::string bytes;
  output_->Remove(bytes);
  tty_.Write(bytes + ResetBytes(), false);
  tty_.RestoreModes();
  StopAsTstpWould();
  Resume();
}

void TerminalHost::Resume() {
  // Whatever ran meanwhile may have changed the modes and the screen.
  tty_.EnterRaw();
  if (kitty_) tty_.Write("\x1b[>" + std::to_string(KittyFlags) + "u");
  RefreshSize();
  ChooseOutput();
}

void TerminalHost::HandleSignals(pc::Machine& machine) {
  PendingSignals s = TakeSignals();
  if (s.terminate != 0) throw ExitRequest{s.terminate};
  s.stop |= deferred_.stop;
  s.resumed |= deferred_.resumed;
  s.resized |= deferred_.resized;
  s.interrupts += deferred_.interrupts;
  deferred_ = PendingSignals{};
  bool redraw = false;
  if (s.stop) {
    Suspend();
    redraw = true;
  }
  if (s.resumed && !s.stop) {
    Resume();
    redraw = true;
  }
  if (s.resized) {
    RefreshSize();
    ChooseOutput();
    redraw = true;
  }
  if (redraw) {
    HoldWhileTooSmall(machine);
    Present(machine);
  }
  // Ctrl-Break, as the PC's keyboard sends it.
  for (int i = 0; i < s.interrupts; ++i)
    pc::QueueCtrlBreak(machine, pc::When{machine.Now() / 1000});
}

void TerminalHost::WaitUntil(pc::Machine& machine, uint64_t us) {
  for (;;) {
    HandleSignals(machine);
    uint64_t now = machine.Now();
    bytes_.clear();
    timing_.Due(now, bytes_);
    if (!bytes_.empty()) {
      for (const uint8_t b : bytes_) machine.QueueKeyByte(now, b);
      return;
    }
    if (now >= us) return;
    uint64_t until = us;
    // The picture shows the blink turns the VGA makes while the program waits.
    const uint64_t blinkTurn = output_->NextChange(machine, now);
    until = std::min(until, blinkTurn);
    if (decoder_.Holding()) until = std::min(until, escapeDeadline_);
    until = std::min(until, timing_.NextDue());
    if (tty_.WaitInput(until > now ? until - now : 0)) {
      if (TakeInput(machine)) return;
      continue;
    }
    now = machine.Now();
    if (now >= blinkTurn) Present(machine);
    if (decoder_.Holding() && now >= escapeDeadline_) {
      decoder_.Expire(keys_);
      if (!keys_.empty()) {
        Deliver(machine, now);
        return;
      }
    }
  }
}

void TerminalHost::Finish(bool atEnd) {
  if (finished_) return;
  finished_ = true;
  std::string bytes;
  // A frame cut off in the middle of a sequence: CAN ends it.
  if (tty_.cutShort()) bytes += '\x18';
  // Whatever way out this is, no picture stays behind, and a console has its own font.
  output_->Remove(bytes);
  bytes += ResetBytes();
  // Below the picture, where the prompt does not run into it; the size may have changed
  // with no signal taken since.
  if (!atEnd) {
    RefreshSize();
    bytes += BelowTheShow();
  }
  tty_.Write(bytes, false);
  // Wait until the terminal has it all, then drop what was typed and not read.
  if (!tty_.cutShort()) tcdrain(tty_.fd());
  tty_.DiscardInput();
  tty_.RestoreModes();
  const std::string notice = output_->Notice();
  if (!notice.empty()) std::fputs(notice.c_str(), stderr);
}

}  // namespace terminal
