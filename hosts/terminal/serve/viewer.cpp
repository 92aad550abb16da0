#include "hosts/terminal/serve/viewer.h"

#include <algorithm>
#include <cstring>

#include "hosts/terminal/serve/remote_terminal.h"
#include "hosts/terminal/terminal_host.h"
#include "loader/scroll_band.h"

namespace serve {

namespace {

constexpr uint64_t BandFrameUs = FrameDelayMs * 1000;
// A held show looks at its terminal's size again this often (a resize looks at once).
constexpr uint64_t HoldRecheckUs = 1000000;
// A viewer whose ending is being made looks for it this often.
constexpr uint64_t EndingRecheckUs = 5000;
constexpr uint16_t CKey = 0x2E;

bool IsCtrlC(const terminal::Keystroke& k) {
  return k.code == CKey && k.kind != terminal::Keystroke::Up &&
         (k.modifiers & terminal::CtrlKey) != 0 && (k.modifiers & terminal::AltKey) == 0;
}

// The moment after `us` at which the shots change next, and the shot at `us`.
uint64_t NextShotUs(const std::vector<Shot>& shots, const Shot& at, uint64_t limit) {
  const size_t i = static_cast<size_t>(&at - shots.data());
  return i + 1 < shots.size() ? std::min(shots[i + 1].us, limit) : limit;
}

}  // namespace

const char* EndedName(Ended ended) {
  switch (ended) {
    case Ended::Running:
      return "running";
    case Ended::Credits:
      return "credits";
    case Ended::Left:
      return "left";
    case Ended::Key:
      return "ctrl-c";
    case Ended::Timeout:
      return "timeout";
    case Ended::Slow:
      return "slow-reader";
    case Ended::Stopped:
      return "server-stopped";
    case Ended::Fault:
      return "protocol-fault";
    case Ended::Refused:
      return "no-shell";
  }
  return "?";
}

void LoadShot(pc::Machine& display, const Shot& shot, uint64_t us) {
  // The one display machine holds one screen; viewers at the same moment share it.
  static const pc::Machine* loadedIn = nullptr;
  static const Shot* loaded = nullptr;
  if (loadedIn == &display && loaded == &shot) {
    display.clock() = pc::Clock(pc::Clock::Kind::Virtual);
    display.clock().SleepUntil(us);
    return;
  }
  loadedIn = &display;
  loaded = &shot;
  const render::ScreenSnapshot& s = shot.screen;
  uint8_t* ram = display.memory().Ram();
  std::memcpy(ram + 0xB8000, s.cells.data(), s.cells.size());
  // The BIOS's column count, which places the CRTC's cursor cell in a row.
  ram[0x44A] = Mode3Columns;
  ram[0x44B] = 0;
  pc::Vga& vga = display.vga();
  std::memcpy(vga.plane2.data(), s.glyphs.data(), s.glyphs.size());
  vga.cursorLocation = static_cast<uint16_t>(s.cursor.row * Mode3Columns + s.cursor.column);
  vga.cursorStart = static_cast<uint8_t>(s.cursor.start);
  vga.cursorEnd = static_cast<uint8_t>(s.cursor.end);
  vga.cursorDisabled = s.cursor.hidden;
  // The show's look as the outputs read it from a VGA: iCE colours are its blink off, and the
  // 16 colours are the DAC's through the palette map, here the first 16 entries in order (the
  // snapshot's 8 bits are the DAC's 6 widened, so they narrow back).
  vga.attributeMode =
      static_cast<uint8_t>(s.blink ? vga.attributeMode | 0x08 : vga.attributeMode & ~0x08);
  for (size_t i = 0; i < 16; ++i) {
    vga.attributePalette[i] = static_cast<uint8_t>(i);
    vga.dac[3 * i] = static_cast<uint8_t>(s.palette[i].r >> 2);
    vga.dac[3 * i + 1] = static_cast<uint8_t>(s.palette[i].g >> 2);
    vga.dac[3 * i + 2] = static_cast<uint8_t>(s.palette[i].b >> 2);
  }
  display.clock() = pc::Clock(pc::Clock::Kind::Virtual);
  display.clock().SleepUntil(us);
}

Viewer::Viewer(const Opening& opening, EndingSource& endings, FrameTracks& tracks,
               pc::Machine& display)
    : opening_(opening), endings_(endings), tracks_(tracks), display_(display) {}

void Viewer::Start(uint64_t nowUs, const std::string& term, const terminal::TerminalSize& size,
                   Outgoing& out) {
  size_ = ClampedSize(size);
  terminal::SessionSetup setup;
  setup.facts = RemoteTerminfoFacts(term);
  setup.graphics = terminal::GraphicsMode::Auto;
  setup.cterm = terminal::CtermLook{.iceColours = false};
  session_ = std::make_unique<terminal::ShowSession>(setup, size_);
  session_->Ask(out.Text());
  askedUs_ = nowUs;
}

std::string Viewer::output() const {
  if (!session_ || phase_ == Phase::Asking) return "-";
  return std::string(terminal::GraphicsModeName(session_->output()));
}

void Viewer::Input(const uint8_t* bytes, size_t length, uint64_t nowUs, Outgoing& out) {
  if (!session_ || phase_ == Phase::Done) return;
  keys_.clear();
  session_->Feed(bytes, length, keys_, out.Text());
  // Late answers chose the output again: this terminal is no longer the track's kind.
  if (track_ != nullptr && session_->outputChanges() != changesAtJoin_) Leave();
  for (const terminal::Keystroke& k : keys_) {
    if (IsCtrlC(k)) {
      Stop(Ended::Key, out);
      return;
    }
    if (k.kind != terminal::Keystroke::Up && phase_ != Phase::Asking) Key(nowUs);
  }
  keys_.clear();
}

void Viewer::Resize(const terminal::TerminalSize& size, Outgoing& out) {
  size_ = ClampedSize(size);
  if (!session_ || phase_ == Phase::Done) return;
  session_->Resize(size_, out.Text());
  if (track_ != nullptr) Leave();
  shown_ = nullptr;
}

void Viewer::Join() {
  track_ = tracks_.Join(session_->CopyOutput());
  if (track_ == nullptr) return;
  // The track's output draws for this terminal: its own is let go.
  session_->DropOutput();
  changesAtJoin_ = session_->outputChanges();
  step_ = -1;
}

void Viewer::Leave() {
  track_ = nullptr;
  endingTrack_ = nullptr;
  // The session's output knows nothing of the terminal's screen: the next frame draws all.
  session_->Invalidate();
  shown_ = nullptr;
}

bool Viewer::SendOpening(int64_t to, Outgoing& out) {
  for (; step_ < to; ++step_) {
    const SharedBytes* bytes = track_->Step(step_ + 1);
    if (bytes == nullptr) return false;
    out.Share(*bytes);
  }
  return true;
}

bool Viewer::SendEnding(int64_t to, Outgoing& out) {
  for (; endingStep_ < to; ++endingStep_) {
    const SharedBytes* bytes = endingTrack_->Step(static_cast<size_t>(endingStep_ + 1));
    if (bytes == nullptr) return false;
    out.Share(*bytes);
  }
  return true;
}

void Viewer::Key(uint64_t nowUs) {
  if (phase_ != Phase::Opening || held_) return;
  const uint64_t t = nowUs - showStartUs_;
  if (t < opening_.bandStartUs) {
    // The band takes a key typed before it as soon as it starts.
    keyPending_ = true;
    return;
  }
  endingFrame_ = static_cast<int>(((t - opening_.bandStartUs) % opening_.cycleUs) / BandFrameUs);
  phase_ = Phase::AwaitEnding;
}

void Viewer::Present(const Shot& shot, uint64_t showUs, Outgoing& out) {
  LoadShot(display_, shot, showUs);
  session_->Present(display_, out.Text());
  shown_ = &shot;
  const uint64_t turn = session_->NextChange(display_, showUs);
  blinkTurnUs_ = turn == UINT64_MAX ? UINT64_MAX : turn - showUs;
}

uint64_t Viewer::Tick(uint64_t nowUs, Outgoing& out) {
  if (!session_ || phase_ == Phase::Done) return UINT64_MAX;
  if (phase_ == Phase::Asking) {
    const uint64_t until = askedUs_ + terminal::TerminalHost::AnswerTimeoutUs;
    if (!session_->Answered() && nowUs < until) return until;
    session_->Begin(out.Text());
    phase_ = Phase::Opening;
    showStartUs_ = nowUs;
    if (!session_->TooSmall()) Join();
  }
  if (session_->TooSmall()) {
    if (!held_) {
      held_ = true;
      heldSinceUs_ = nowUs;
    }
    const std::string notice = session_->TooSmallNotice();
    if (notice != noticeShown_) out.Text() += notice;
    noticeShown_ = notice;
    return nowUs + HoldRecheckUs;
  }
  if (held_) {
    // The show's clock stood still meanwhile, as the tty host's machine does.
    showStartUs_ += nowUs - heldSinceUs_;
    endingStartUs_ += nowUs - heldSinceUs_;
    held_ = false;
    noticeShown_.clear();
    session_->Invalidate();
    shown_ = nullptr;
  }
  if (phase_ == Phase::Opening) {
    const uint64_t due = TickOpening(nowUs, out);
    if (phase_ == Phase::Opening) return due;
  }
  if (phase_ == Phase::AwaitEnding) {
    ending_ = endings_.Find(endingFrame_);
    if (ending_ == nullptr) return nowUs + EndingRecheckUs;
    phase_ = Phase::Ending;
    endingStartUs_ = nowUs;
    shown_ = nullptr;
    if (track_ != nullptr) {
      endingTrack_ = tracks_.EndingFor(*track_, step_, endingFrame_, *ending_);
      endingStep_ = -1;
      if (endingTrack_ == nullptr) Leave();
    }
  }
  return TickEnding(nowUs, out);
}

uint64_t Viewer::TickOpening(uint64_t nowUs, Outgoing& out) {
  const uint64_t t = nowUs - showStartUs_;
  const uint64_t band = opening_.bandStartUs;
  if (t >= band && (keyPending_ || t - band >= BandLimitUs)) {
    keyPending_ = false;
    endingFrame_ = static_cast<int>(((t - band) % opening_.cycleUs) / BandFrameUs);
    phase_ = Phase::AwaitEnding;
    return nowUs;
  }
  const std::vector<Shot>& shots = opening_.shots;
  // The band repeats its cycle: a moment in it is the same moment of the first cycle.
  const uint64_t inCycle = t < band ? t : band + (t - band) % opening_.cycleUs;
  const Shot& shot = ShotAt(shots, inCycle);
  const uint64_t limit = t < band ? band : band + opening_.cycleUs;
  const uint64_t next = NextShotUs(shots, shot, limit);
  if (track_ != nullptr) {
    // The terminal shows what the track's output drew up to its step: the steps from there.
    const auto index = static_cast<size_t>(&shot - shots.data());
    if (SendOpening(track_->NextStepShowing(step_, index), out)) return nowUs + (next - inCycle);
    Leave();
  }
  if (&shot != shown_ || (blinkTurnUs_ != UINT64_MAX && nowUs >= blinkDueUs_))
    Present(shot, inCycle, out);
  blinkDueUs_ = blinkTurnUs_ == UINT64_MAX ? UINT64_MAX : nowUs + blinkTurnUs_;
  return std::min(nowUs + (next - inCycle), blinkDueUs_);
}

uint64_t Viewer::TickEnding(uint64_t nowUs, Outgoing& out) {
  const uint64_t t = nowUs - endingStartUs_;
  const std::vector<Shot>& shots = ending_->shots;
  if (endingTrack_ != nullptr) {
    const bool over = t >= ending_->endUs;
    const Shot& shot = over ? shots.back() : ShotAt(shots, t);
    if (SendEnding(&shot - shots.data(), out)) {
      if (!over) return nowUs + (NextShotUs(shots, shot, ending_->endUs) - t);
      // The credits stay in the terminal as text, the cursor where the program left it.
      session_->End(true, size_, out.Text());
      phase_ = Phase::Done;
      ended_ = Ended::Credits;
      return UINT64_MAX;
    }
    Leave();
  }
  if (t >= ending_->endUs) {
    // The credits stay in the terminal as text, the cursor where the program left it.
    LoadShot(display_, shots.back(), t);
    session_->PresentLast(display_, out.Text());
    session_->End(true, size_, out.Text());
    phase_ = Phase::Done;
    ended_ = Ended::Credits;
    return UINT64_MAX;
  }
  const Shot& shot = ShotAt(shots, t);
  const uint64_t next = NextShotUs(shots, shot, ending_->endUs);
  if (&shot != shown_ || (blinkTurnUs_ != UINT64_MAX && nowUs >= blinkDueUs_))
    Present(shot, t, out);
  blinkDueUs_ = blinkTurnUs_ == UINT64_MAX ? UINT64_MAX : nowUs + blinkTurnUs_;
  return std::min(nowUs + (next - t), blinkDueUs_);
}

void Viewer::Stop(Ended why, Outgoing& out) {
  if (phase_ == Phase::Done) return;
  if (session_) session_->End(false, size_, out.Text());
  phase_ = Phase::Done;
  ended_ = why;
}

}  // namespace serve
