#include "hosts/terminal/terminal_host.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "hosts/terminal/output/console/console_screen.h"
#include "hosts/terminal/tty/tty_signals.h"
#include "platform/pc/key_gestures.h"

namespace terminal {

namespace {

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

TerminalSize SizeOf(const Tty& tty) {
  TerminalSize size;
  tty.Size(size.columns, size.rows);
  tty.PixelSize(size.pixelWidth, size.pixelHeight);
  return size;
}

SessionSetup TtySetup(Tty& tty, const TerminfoFacts& facts, GraphicsMode graphics,
                      LinuxConsole* console, bool linuxColours, const CtermLook& look) {
  SessionSetup setup;
  setup.cterm = look;
  setup.facts = facts;
  setup.graphics = graphics;
  setup.linuxColours = linuxColours;
  setup.multiplexer = MultiplexerFromEnvironment();
  if (console != nullptr)
    setup.console = [console, &tty](const EncoderTraits& traits) -> std::unique_ptr<ScreenOutput> {
      return std::make_unique<ConsoleScreen>(traits, *console, tty);
    };
  return setup;
}

}  // namespace

TerminalHost::TerminalHost(Tty& tty, const TerminfoFacts& facts, GraphicsMode graphics,
                           LinuxConsole* console, bool linuxColours, const CtermLook& look)
    : TerminalHost(tty, TtySetup(tty, facts, graphics, console, linuxColours, look)) {}

TerminalHost::TerminalHost(Tty& tty, const SessionSetup& setup)
    : tty_(tty), session_(setup, SizeOf(tty)) {}

TerminalSize TerminalHost::SizeNow() const {
  return SizeOf(tty_);
}

void TerminalHost::Send() {
  if (!out_.empty()) tty_.Write(out_);
  out_.clear();
  if (armedFor_ != session_.outputChanges()) ArmEmergency();
}

void TerminalHost::ArmEmergency() {
  armedFor_ = session_.outputChanges();
  const std::string bytes = session_.EmergencyBytes();
  SetEmergencyRestore(tty_.fd(), tty_.foundModes(), bytes.data(), bytes.size());
}

void TerminalHost::Resized() {
  out_.clear();
  session_.Resize(SizeNow(), out_);
  Send();
}

void TerminalHost::Start() {
  tty_.EnterRaw();
  SetEmergencyRestore(tty_.fd(), tty_.foundModes(), "\x1b[0m\x1b[?25h", 10);
  out_.clear();
  session_.Ask(out_);
  tty_.Write(out_);
  out_.clear();
  // Both rounds share the one wait: the first frame is never later for the second.
  const uint64_t until = SteadyUs() + AnswerTimeoutUs;
  uint8_t buffer[256];
  while (!session_.Answered()) {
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
    session_.Feed(buffer, n, earlyKeys_, out_);
    if (!out_.empty()) tty_.Write(out_);
    out_.clear();
    // The keys typed before the machine starts all reach it at its time 0, where the BIOS
    // keeps 15 of them and drops the rest; a paste of a megabyte would only cost time.
    if (earlyKeys_.size() > MostEarlyKeys) earlyKeys_.resize(MostEarlyKeys);
  }
  session_.Begin(out_);
  Send();
}

void TerminalHost::HandOverEarlyKeys(pc::Machine& machine) {
  // An answer cut off by the end of the start-up wait gets an answer's wait from the
  // machine's start, as one cut off later would: its rest is not to be typed as keys.
  escapeDeadline_ = machine.Now() + (session_.HoldingAnswer() ? AnswerTimeoutUs : EscapeTimeoutUs);
  keys_.swap(earlyKeys_);
  Deliver(machine, machine.Now());
}

void TerminalHost::Present(const pc::Machine& machine) {
  out_.clear();
  session_.Present(machine, out_);
  const size_t size = out_.size();
  Send();
  if (probe_ != nullptr) probe_->Frame(machine, size);
}

void TerminalHost::PresentLast(const pc::Machine& machine) {
  out_.clear();
  session_.PresentLast(machine, out_);
  Send();
  if (probe_ != nullptr) probe_->State(machine, "end");
}

void TerminalHost::HoldWhileTooSmall(pc::Machine& machine) {
  if (!session_.TooSmall()) return;
  // A show cut off would hide the banner, and nobody would know a key is awaited: the
  // show waits instead, as in a stop, and the machine's timeline moves on after it.
  std::string shown;
  uint8_t buffer[1024];
  while (session_.TooSmall()) {
    const std::string notice = session_.TooSmallNotice();
    if (notice != shown) {
      shown = notice;
      tty_.Write(notice);
    }
    if (tty_.WaitInput(1000000)) {
      // Keys typed meanwhile are kept for the show; a late answer may bring a picture.
      const size_t n = tty_.Read(buffer, sizeof buffer);
      out_.clear();
      session_.Feed(buffer, n, keys_, out_);
      Send();
      if (session_.Holding()) escapeDeadline_ = machine.Now() + AnswerTimeoutUs;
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
    if (s.resized || s.resumed || s.stop) Resized();
  }
  // The notice is on the screen: everything is drawn again.
  session_.Invalidate();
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
  out_.clear();
  session_.Feed(buffer, n, keys_, out_);
  Send();
  const uint64_t now = machine.Now();
  escapeDeadline_ = now + (session_.HoldingAnswer() ? AnswerTimeoutUs : EscapeTimeoutUs);
  const bool any = !keys_.empty();
  Deliver(machine, now);
  return any;
}

void TerminalHost::Suspend() {
  std::string bytes;
  session_.Suspend(bytes);
  tty_.Write(bytes, false);
  tty_.RestoreModes();
  StopAsTstpWould();
  Resume();
}

void TerminalHost::Resume() {
  tty_.EnterRaw();
  out_.clear();
  session_.Resume(SizeNow(), out_);
  Send();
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
    Resized();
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
    const uint64_t blinkTurn = session_.NextChange(machine, now);
    until = std::min(until, blinkTurn);
    if (session_.Holding()) until = std::min(until, escapeDeadline_);
    until = std::min(until, timing_.NextDue());
    if (tty_.WaitInput(until > now ? until - now : 0)) {
      if (TakeInput(machine)) return;
      continue;
    }
    now = machine.Now();
    if (now >= blinkTurn) Present(machine);
    if (session_.Holding() && now >= escapeDeadline_) {
      session_.Expire(keys_);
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
  // Below the picture, where the prompt does not run into it; the size may have changed
  // with no signal taken since.
  session_.End(atEnd, SizeNow(), bytes);
  tty_.Write(bytes, false);
  // Wait until the terminal has it all, then drop what was typed and not read.
  if (!tty_.cutShort()) tty_.Drain();
  tty_.DiscardInput();
  tty_.RestoreModes();
  const std::string notice = session_.Notice();
  if (!notice.empty()) std::fputs(notice.c_str(), stderr);
}

}  // namespace terminal
