#include "hosts/terminal/terminal_host.h"

#include <chrono>

#include "hosts/terminal/tty_signals.h"
#include "platform/pc/input_script.h"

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

EncoderTraits TraitsOf(const TerminfoFacts& facts) {
  EncoderTraits t;
  t.depth = ChooseColourDepth(facts.colour);
  t.blink = facts.blink;
  // Erases fill with the background colour, never with reverse video.
  t.bce = facts.bce && !facts.noColour;
  t.utf8 = facts.utf8;
  if (!facts.utf8)
    t.lineDrawing =
        LineDrawingFrom(facts.enterLineDrawing, facts.exitLineDrawing, facts.lineDrawingPairs);
  t.monochrome = facts.noColour;
  return t;
}

}  // namespace

TerminalHost::TerminalHost(Tty& tty, const TerminfoFacts& facts)
    : tty_(tty), facts_(facts), encoder_(TraitsOf(facts)) {
  RefreshSize();
}

void TerminalHost::RefreshSize() {
  tty_.Size(columns_, rows_);
  encoder_.SetTerminalSize(columns_, rows_);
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
  tty_.Write(StartupQuestions);
  const uint64_t until = SteadyUs() + AnswerTimeoutUs;
  uint8_t buffer[256];
  while (!AnswersComplete(decoder_.replies())) {
    const uint64_t now = SteadyUs();
    if (now >= until) break;
    if (!tty_.WaitInput(until - now)) {
      // The others wait for the show: a stop, a new size, a Ctrl-Break.
      const PendingSignals s = TakeSignals();
      if (s.terminate != 0) throw ExitRequest{s.terminate};
      deferred_.stop |= s.stop;
      deferred_.resumed |= s.resumed;
      deferred_.resized |= s.resized;
      deferred_.interrupts += s.interrupts;
      continue;
    }
    const size_t n = tty_.Read(buffer, sizeof buffer);
    decoder_.Feed(buffer, n, earlyKeys_);
  }
  const TerminalReplies& r = decoder_.replies();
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
  keys_.swap(earlyKeys_);
  Deliver(machine, machine.Now());
}

void TerminalHost::Present(const pc::Machine& machine) {
  const pc::CursorState c = machine.Cursor();
  out_.clear();
  encoder_.Encode(machine.TextPage(), ScreenCursor{c.row, c.column, !c.hidden}, out_);
  if (!out_.empty()) tty_.Write(out_);
}

void TerminalHost::Frame(pc::Machine& machine, uint32_t) {
  Present(machine);
}

void TerminalHost::Deliver(pc::Machine& machine, uint64_t nowUs) {
  bytes_.clear();
  for (const Keystroke& k : keys_) timing_.Arrive(k, nowUs, bytes_);
  keys_.clear();
  for (const KeyByte& b : bytes_) machine.QueueKeyByte(nowUs, b.byte, b.word);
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
  tty_.Write(ResetBytes(), false);
  tty_.RestoreModes();
  StopAsTstpWould();
  Resume();
}

void TerminalHost::Resume() {
  // Whatever ran meanwhile may have changed the modes and the screen.
  tty_.EnterRaw();
  if (kitty_) tty_.Write("\x1b[>" + std::to_string(KittyFlags) + "u");
  RefreshSize();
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
      for (const KeyByte& b : bytes_) machine.QueueKeyByte(now, b.byte, b.word);
      return;
    }
    if (now >= us) return;
    uint64_t until = us;
    if (decoder_.Holding()) until = std::min(until, escapeDeadline_);
    until = std::min(until, timing_.NextDue());
    if (tty_.WaitInput(until > now ? until - now : 0)) {
      if (TakeInput(machine)) return;
      continue;
    }
    now = machine.Now();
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
  tty_.DiscardInput();
  tty_.RestoreModes();
}

}  // namespace terminal
