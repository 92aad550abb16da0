#include "hosts/web/web_host.h"

#include <algorithm>

#include "common/keys/host_key_codes.h"
#include "render/changed_rows.h"
#include "render/palette.h"
#include "render/rasterizer.h"

namespace web {

WebHost::WebHost(Page& page, bool paced, int64_t stopUs)
    : page_(page),
      paced_(paced),
      stopUs_(stopUs),
      indices_(size_t{Mode3PictureWidth} * Mode3PictureHeight),
      rgba_(size_t{Mode3PictureWidth} * Mode3PictureHeight * 4) {}

void WebHost::Key(std::string_view code, bool down, bool repeat, uint64_t us) {
  if (detached_) return;
  const keys::HostKey* key = keys::HostKeyByCode(code);
  if (key == nullptr || key->usage >= down_.size()) return;
  if (down) {
    // A repeat of a key never seen going down was held before the page opened: the PC it
    // stands for had it down before the program started, and a launch key ends nothing.
    if (repeat && !down_[key->usage]) return;
    down_[key->usage] = true;
    Send(keyboard_.Down(key->usage), hold_.Down(key->usage, us));
  } else {
    down_[key->usage] = false;
    Send(keyboard_.Up(key->usage), hold_.Up(key->usage, us));
  }
}

void WebHost::Send(const pc::set1::Bytes& bytes, uint64_t us) {
  for (const uint8_t b : bytes) {
    // Early bytes lose their time here, since Attach queues them all at 0. Later ones are never
    // queued before the machine's present, even if the page's time lags behind it.
    if (machine_ == nullptr)
      early_.push_back(b);
    else
      machine_->QueueKeyByte(std::max(us, machine_->Now()), b);
  }
}

void WebHost::Attach(pc::Machine& machine) {
  machine_ = &machine;
  machine.SetHost(this);
  for (const uint8_t b : early_) machine.QueueKeyByte(0, b);
  early_.clear();
  Publish(machine);
}

void WebHost::Detach(pc::Machine& machine, bool stopped) {
  Publish(machine);
  if (stopped) frozenUs_ = static_cast<int64_t>(machine.Now());
  machine.SetHost(nullptr);
  machine_ = nullptr;
  // With `machine_` null again, a late key would otherwise pile up in `early_`; this flag makes
  // Key drop it.
  detached_ = true;
}

void WebHost::Publish(const pc::Machine& machine) {
  if (screen_.Matches(machine)) return;
  screen_ = render::ScreenSnapshot::Of(machine);
  page_.ScreenChanged();
}

void WebHost::Frame(pc::Machine& machine, uint32_t) {
  Publish(machine);
  // The exception leaves through the machine's run, so the caller of Run must catch it and then
  // call Detach. A stop at 0 ends the run at its first frame.
  if (stopUs_ >= 0 && machine.Now() >= static_cast<uint64_t>(stopUs_)) throw StopReached{};
}

void WebHost::WaitUntil(pc::Machine& machine, uint64_t us) {
  // The screen may have changed since the frame began (the BIOS holds the machine here
  // during a pause).
  Publish(machine);
  if (!paced_) {
    machine.clock().SleepUntil(us);
    return;
  }
  // Early when a key came: the machine delivers it and asks again.
  const uint64_t reached = page_.WaitForClock(us, machine.Now());
  // For a deadline of 5000, a return of 5300 moves the clock to 5000 and a return of 4200 to 4200.
  machine.clock().SleepUntil(std::min(us, reached));
}

uint64_t WebHost::PhaseTime(uint64_t us) const {
  return frozenUs_ >= 0 ? static_cast<uint64_t>(frozenUs_) : us;
}

DrawnRows WebHost::Draw(uint64_t us) {
  const render::Phases phases = render::PhasesAt(PhaseTime(us));
  bool rows[Mode3Rows];
  if (everDrawn_) {
    render::ChangedRows(drawn_, drawnPhases_, screen_, phases, rows);
  } else {
    std::fill(std::begin(rows), std::end(rows), true);
  }
  everDrawn_ = true;
  drawn_ = screen_;
  drawnPhases_ = phases;

  DrawnRows drawn;
  // The VGA's cell width: 720 or 640 dots a line (a change redraws every row).
  const render::TextScreen text = screen_.Text(phases);
  const int dots = Mode3Columns * screen_.cellWidth;
  const size_t RowDots = static_cast<size_t>(dots) * render::GlyphRows;
  for (int r = 0; r < Mode3Rows; ++r) {
    if (!rows[r]) continue;
    render::RasterizeRows(text, r, 1, indices_.data(), dots);
    render::ToRgba(indices_.data() + r * RowDots, RowDots, screen_.palette,
                   rgba_.data() + r * RowDots * 4);
    if (drawn.count == 0) drawn.first = r;
    drawn.count = r - drawn.first + 1;
  }
  return drawn;
}

uint64_t WebHost::NextBlinkChange(uint64_t us) const {
  if (frozenUs_ >= 0) return UINT64_MAX;
  return render::NextBlinkChange(screen_, us);
}

}  // namespace web
