#include "hosts/terminal/terminal_host.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "assets/assets.h"
#include "hosts/terminal/tty/tty_signals.h"
#include "platform/pc/key_gestures.h"
#include "render/screen_snapshot.h"

namespace terminal {

namespace {

// The kitty protocol's flags asked for: disambiguate (1), report event types, releases
// among them (2), report every key as an escape code, the modifier keys too (8).
constexpr int KittyFlags = 1 | 2 | 8;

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

// The console's own font serves where the program shows its ordinary set, and before it
// has loaded any (plane 2 is blank at power-on).
bool OrdinarySet(const pc::Vga& vga) {
  bool blank = true, text = true;
  for (int g = 0; g < 256 && (blank || text); ++g) {
    const uint8_t* glyph = vga.Glyph(g);
    if (text && std::memcmp(glyph, TextFont + 16 * g, 16) != 0) text = false;
    for (int row = 0; row < 16 && blank; ++row) blank = glyph[row] == 0;
  }
  return blank || text;
}

bool SameGlyphs(const pc::Vga& vga, const std::vector<uint8_t>& glyphs) {
  if (glyphs.size() != 4096) return false;
  for (int g = 0; g < 256; ++g)
    if (std::memcmp(vga.Glyph(g), &glyphs[static_cast<size_t>(16 * g)], 16) != 0) return false;
  return true;
}

}  // namespace

TerminalHost::TerminalHost(Tty& tty, const TerminfoFacts& facts, GraphicsMode graphics,
                           LinuxConsole* console, bool linuxColours)
    : tty_(tty),
      facts_(facts),
      encoder_(TraitsOf(facts, linuxColours)),
      graphicsAsked_(graphics),
      console_(console) {
  graphicsFacts_.multiplexer = MultiplexerFromEnvironment();
  graphicsFacts_.noColour = facts.noColour;
  RefreshSize();
}

void TerminalHost::RefreshSize() {
  tty_.Size(columns_, rows_);
  encoder_.SetTerminalSize(columns_, rows_);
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

void TerminalHost::ChooseOutput() {
  graphicsChoice_ = ChooseGraphics(graphicsAsked_, graphicsFacts_);
  std::string bytes;
  if (graphicsChoice_.output == GraphicsMode::Text) {
    if (picture_.active()) {
      // It no longer fits: the text output takes over, drawn in full.
      picture_.End(bytes);
      encoder_.Invalidate();
    }
  } else if (!picture_.active() || picture_.mode() != graphicsChoice_.output) {
    picture_.End(bytes);
    picture_.Begin(graphicsChoice_.output, graphicsChoice_.layout);
  } else if (!(picture_.layout() == graphicsChoice_.layout)) {
    picture_.Relay(graphicsChoice_.layout, bytes);
  } else {
    picture_.Invalidate();
  }
  if (!bytes.empty()) tty_.Write(bytes);
}

std::string TerminalHost::GraphicsReport() const {
  std::string s = DescribeGraphics(graphicsAsked_, graphicsFacts_, graphicsChoice_);
  if (console_ != nullptr && console_->programWidth() > 0)
    s += "linux console: the show's font " + std::to_string(console_->programWidth()) +
         " dots wide\n";
  return s;
}

std::string TerminalHost::ResetBytes() const {
  std::string bytes;
  if (encoder_.traits().sync) bytes += "\x1b[?2026l";
  if (kitty_) bytes += "\x1b[<u";
  if (!encoder_.traits().utf8) bytes += encoder_.traits().lineDrawing.exit;
  bytes += "\x1b[0m\x1b[?25h";
  return bytes;
}

void TerminalHost::Start() {
  tty_.EnterRaw();
  SetEmergencyRestore(tty_.fd(), tty_.foundModes(), "\x1b[0m\x1b[?25h", 10);
  // The picture questions go before the device attributes, which close the round.
  const bool askPictures =
      graphicsAsked_ != GraphicsMode::Text && graphicsAsked_ != GraphicsMode::Console &&
      !(graphicsAsked_ == GraphicsMode::Auto && !graphicsFacts_.multiplexer.empty());
  const std::string_view last = "\x1b[c";
  std::string questions(StartupQuestions);
  if (askPictures && questions.ends_with(last))
    questions.insert(questions.size() - last.size(), GraphicsQueries);
  tty_.Write(questions);
  const uint64_t until = SteadyUs() + AnswerTimeoutUs;
  uint8_t buffer[256];
  while (!AnswersComplete(decoder_.replies())) {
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
  const TerminalReplies& r = decoder_.replies();
  TakeAnswers(r, graphicsFacts_);
  ChooseOutput();
  EncoderTraits traits = encoder_.traits();
  traits.sync = r.syncMode == 1 || r.syncMode == 2;
  encoder_.SetTraits(traits);
  if (r.kittyFlags >= 0) {
    kitty_ = true;
    tty_.Write("\x1b[>" + std::to_string(KittyFlags) + "u");
  }
  const std::string reset = ResetBytes();
  SetEmergencyRestore(tty_.fd(), tty_.foundModes(), reset.data(), reset.size());
}

void TerminalHost::HandOverEarlyKeys(pc::Machine& machine) {
  // An answer cut off by the end of the start-up wait gets an answer's wait from the
  // machine's start, as one cut off later would: its rest is not to be typed as keys.
  escapeDeadline_ = machine.Now() + (decoder_.HoldingAnswer() ? AnswerTimeoutUs : EscapeTimeoutUs);
  keys_.swap(earlyKeys_);
  Deliver(machine, machine.Now());
}

void TerminalHost::DrawDirect(bool direct) {
  EncoderTraits traits = encoder_.traits();
  traits.directToFont = direct;
  encoder_.SetTraits(traits);
  // A font of another width changes the console's columns.
  RefreshSize();
}

void TerminalHost::FollowCharacterSet(const pc::Machine& machine) {
  if (console_ == nullptr) return;
  const pc::Vga& vga = machine.vga();
  if (OrdinarySet(vga)) {
    if (console_->programFontLoaded()) {
      console_->RestoreOwn();
      DrawDirect(false);
    }
    return;
  }
  if (console_->programFontLoaded() && SameGlyphs(vga, programGlyphs_)) return;
  programGlyphs_.resize(4096);
  for (int g = 0; g < 256; ++g)
    std::memcpy(&programGlyphs_[static_cast<size_t>(16 * g)], vga.Glyph(g), 16);
  std::string why;
  if (!console_->LoadProgramFont(programGlyphs_.data(), 16, why)) {
    notice_ = "glowbug: " + why + "; the show went on in the console's own characters\n";
    console_ = nullptr;
    DrawDirect(false);
    return;
  }
  DrawDirect(true);
}

void TerminalHost::Present(const pc::Machine& machine) {
  FollowCharacterSet(machine);
  out_.clear();
  if (picture_.active()) {
    picture_.Present(render::ScreenSnapshot::Of(machine), render::PhasesAt(machine.Now()), out_);
  } else {
    const pc::CursorState c = machine.Cursor();
    encoder_.Encode(machine.TextPage(), ScreenCursor{c.row, c.column, !c.hidden}, out_);
  }
  if (!out_.empty()) tty_.Write(out_);
  if (probe_ != nullptr) probe_->Frame(machine, out_.size());
}

void TerminalHost::PresentLast(const pc::Machine& machine) {
  if (picture_.active()) {
    std::string bytes;
    picture_.End(bytes);
    tty_.Write(bytes);
    encoder_.Invalidate();
  }
  Present(machine);
  if (probe_ != nullptr) probe_->State(machine, "end");
}

void TerminalHost::Frame(pc::Machine& machine, uint32_t) {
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
  const uint64_t now = machine.Now();
  escapeDeadline_ = now + (decoder_.HoldingAnswer() ? AnswerTimeoutUs : EscapeTimeoutUs);
  const bool any = !keys_.empty();
  Deliver(machine, now);
  return any;
}

void TerminalHost::Suspend() {
  // Nothing of the picture under the shell meanwhile.
  std::string bytes;
  picture_.Remove(bytes);
  tty_.Write(bytes + ResetBytes(), false);
  // Whatever runs meanwhile gets the console's own characters; the next frame loads the
  // program's again.
  if (console_ != nullptr) console_->RestoreOwn();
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
  if (redraw) Present(machine);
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
    const uint64_t blinkTurn =
        picture_.active() ? render::NextBlinkChange(render::ScreenSnapshot::Of(machine), now)
                          : UINT64_MAX;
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
  // Whatever way out this is, no picture stays behind.
  picture_.End(bytes);
  bytes += ResetBytes();
  if (!atEnd) {
    // Below the picture, where the prompt does not run into it; the size may have changed
    // with no signal taken since.
    RefreshSize();
    if (rows_ > FrameEncoder::Rows)
      bytes += "\x1b[26H";
    else
      bytes += "\x1b[" + std::to_string(rows_) + "H\r\n";
  }
  tty_.Write(bytes, false);
  // Wait until the terminal has it all, then drop what was typed and not read.
  if (!tty_.cutShort()) tcdrain(tty_.fd());
  if (console_ != nullptr && !console_->RestoreOwn()) {
    notice_ += "glowbug: " + console_->RestoreFailure() + "\n";
    consoleKeptFont_ = true;
  }
  tty_.DiscardInput();
  tty_.RestoreModes();
  if (!notice_.empty()) std::fputs(notice_.c_str(), stderr);
}

}  // namespace terminal
