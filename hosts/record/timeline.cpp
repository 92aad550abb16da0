#include "hosts/record/timeline.h"

#include <algorithm>

namespace record {
namespace {

uint64_t NextTurn(uint64_t us, uint64_t period) {
  const uint64_t turn = (render::FrameAt(us) / period + 1) * period;
  const uint64_t at = render::FrameStart(turn);
  return (at + 999) / 1000 * 1000;
}

void Draw(const Snapshot& shot, render::Phases phases, int cellWidth, int scale, int lines,
          Image& base, Image& out) {
  const render::TextScreen screen = shot.screen.Text(phases, cellWidth);
  const int w = render::ImageWidth(screen), h = render::ImageHeight(screen);
  if (base.width != w || base.height != h) base = Image(w, h);
  render::Rasterize(screen, base.pixels.data(), w);
  for (uint8_t& dot : base.pixels) dot = shot.colourMap[dot & 15];
  ScaleImage(base, scale, lines, out);
}

}  // namespace

uint64_t NextPhaseChange(uint64_t us, bool text, bool cursor) {
  uint64_t next = UINT64_MAX;
  if (text) next = std::min(next, NextTurn(us, render::TextBlinkFrames));
  if (cursor) next = std::min(next, NextTurn(us, render::CursorBlinkFrames));
  return next;
}

void PictureAt(const Recording& recording, uint64_t us, int cellWidth, int scale, int lines,
               Image& out) {
  const auto& shots = recording.snapshots;
  auto after = std::upper_bound(shots.begin(), shots.end(), us,
                                [](uint64_t t, const Snapshot& s) { return t < s.us; });
  const Snapshot& shot = after == shots.begin() ? shots.front() : *(after - 1);
  Image base;
  Draw(shot, render::PhasesAt(us), cellWidth, scale, lines, base, out);
}

void PlayRecording(const Recording& recording, int cellWidth, int scale, int lines,
                   FrameTiming& timing, const std::function<void(size_t, size_t)>& progress) {
  const auto& shots = recording.snapshots;
  const uint64_t origin = RecordingStart(recording);
  Image base, picture;
  for (size_t i = 0; i < shots.size(); ++i) {
    const Snapshot& shot = shots[i];
    const uint64_t end = i + 1 < shots.size() ? shots[i + 1].us : RecordingEnd(recording);
    const render::TextScreen screen = shot.screen.Text(render::Phases{}, cellWidth);
    const bool text = render::ShowsBlinkingText(screen), cursor = render::ShowsCursor(screen);
    for (uint64_t t = shot.us; t < end;) {
      Draw(shot, render::PhasesAt(t), cellWidth, scale, lines, base, picture);
      timing.Add(picture, t - origin);
      t = std::min(end, NextPhaseChange(t, text, cursor));
    }
    if (progress) progress(i + 1, shots.size());
  }
  timing.End(RecordingEnd(recording) - origin);
}

}  // namespace record
