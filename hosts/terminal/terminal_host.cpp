#include "hosts/terminal/terminal_host.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "assets/assets.h"
#include "hosts/terminal/tty_signals.h"
#include "platform/pc/input_script.h"

namespace terminal {

namespace {

// The kitty protocol's flags asked for: disambiguate (1), report event types, releases
// among them (2), report every key as an escape code, the modifier keys too (8).
constexpr int KittyFlags = 1 | 2 | 8;
constexpr uint64_t ProbeTimeoutUs = 500000;

uint64_t SteadyUs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

EncoderTraits TraitsOf(const TerminfoFacts& facts, bool linuxColours) {
  EncoderTraits t;
  t.depth = linuxColours ? ColourDepth::LinuxConsole : ChooseColourDepth(facts.colour);
  t.blink = facts.blink || linuxColours;
  t.bce = facts.bce || linuxColours;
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

TerminalHost::TerminalHost(Tty& tty, const TerminfoFacts& facts, LinuxConsole* console,
                           bool linuxColours)
    : tty_(tty), facts_(facts), encoder_(TraitsOf(facts, linuxColours)), console_(console) {
  int columns = 80, rows = 25;
  tty_.Size(columns, rows);
  encoder_.SetTerminalSize(columns, rows);
}

std::string TerminalHost::ResetBytes() const {
  std::string bytes;
  if (encoder_.traits().sync) bytes += "\x1b[?2026l";
  if (kitty_) bytes += "\x1b[<u";
  bytes += "\x1b[0m\x1b[?25h";
  return bytes;
}

void TerminalHost::Start() {
  tty_.EnterRaw();
  SetEmergencyRestore(tty_.fd(), tty_.foundModes(), "\x1b[0m\x1b[?25h", 10);
  // The device attributes come last: every terminal answers them, and in order.
  tty_.Write("\x1b[?2026$p\x1b[?u\x1b[c");
  const uint64_t until = SteadyUs() + ProbeTimeoutUs;
  uint8_t buffer[256];
  while (!decoder_.replies().deviceAttributes) {
    const uint64_t now = SteadyUs();
    if (now >= until) break;
    if (!tty_.WaitInput(until - now)) {
      const PendingSignals s = TakeSignals();
      if (s.terminate != 0) throw ExitRequest{128 + s.terminate};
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

void TerminalHost::DrawDirect(bool direct) {
  EncoderTraits traits = encoder_.traits();
  traits.directToFont = direct;
  encoder_.SetTraits(traits);
  // A font of another width changes the console's columns.
  int columns = 80, rows = 25;
  tty_.Size(columns, rows);
  encoder_.SetTerminalSize(columns, rows);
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
  const pc::CursorState c = machine.Cursor();
  out_.clear();
  encoder_.Encode(machine.TextPage(), ScreenCursor{c.row, c.column, !c.hidden}, out_);
  if (!out_.empty()) tty_.Write(out_);
  if (probe_ != nullptr) probe_->Frame(machine, out_.size());
}

void TerminalHost::PresentLast(const pc::Machine& machine) {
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
  for (const KeyByte& b : bytes_) machine.QueueKeyByte(nowUs, b.byte, b.word);
}

bool TerminalHost::TakeInput(pc::Machine& machine) {
  uint8_t buffer[1024];
  const size_t n = tty_.Read(buffer, sizeof buffer);
  if (n == 0) return false;
  decoder_.Feed(buffer, n, keys_);
  const uint64_t now = machine.Now();
  escapeDeadline_ = now + EscapeTimeoutUs;
  const bool any = !keys_.empty();
  Deliver(machine, now);
  return any;
}

void TerminalHost::Suspend() {
  tty_.Write(ResetBytes(), false);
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
  int columns = 80, rows = 25;
  tty_.Size(columns, rows);
  encoder_.SetTerminalSize(columns, rows);
}

void TerminalHost::HandleSignals(pc::Machine& machine) {
  const PendingSignals s = TakeSignals();
  if (s.terminate != 0) throw ExitRequest{128 + s.terminate};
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
    int columns = 80, rows = 25;
    tty_.Size(columns, rows);
    encoder_.SetTerminalSize(columns, rows);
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
    // Below the picture, where the prompt does not run into it.
    int columns = 80, rows = 25;
    tty_.Size(columns, rows);
    if (rows > FrameEncoder::Rows)
      bytes += "\x1b[26H";
    else
      bytes += "\x1b[" + std::to_string(rows) + "H\r\n";
  }
  tty_.Write(bytes, false);
  // Wait until the terminal has it all, then drop what was typed and not read.
  if (!tty_.cutShort()) tcdrain(tty_.fd());
  if (console_ != nullptr) console_->RestoreOwn();
  tty_.DiscardInput();
  tty_.RestoreModes();
  if (!notice_.empty()) std::fputs(notice_.c_str(), stderr);
}

}  // namespace terminal
