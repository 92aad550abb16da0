/*
 * Cuts the time a screen stands into pieces at the blink turns and draws each piece. The player is
 * one screen behind its input, because only the next screen, or the end, tells how long the held
 * one stood. A still's single picture goes through the same drawing code.
 */
#include "hosts/record/timeline.h"

#include <algorithm>

namespace record {
namespace {

uint64_t NextTurn(uint64_t us, uint64_t period) {
  // The next multiple of `period`, even from a frame that is one: with a period of 16, frame 15
  // gives 16 and frame 16 gives 32.
  const uint64_t turn = (render::FrameAt(us) / period + 1) * period;
  const uint64_t at = render::FrameStart(turn);
  // Rounded up: 266,001 us becomes 267,000, and 266,000 stays.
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

void PictureAt(const Snapshot& shot, uint64_t us, int cellWidth, int scale, int lines, Image& out) {
  Image base;
  Draw(shot, render::PhasesAt(us), cellWidth, scale, lines, base, out);
}

void Player::PlayHeld(uint64_t until) {
  const render::TextScreen screen = held_.screen.Text(render::Phases{}, cellWidth_);
  const bool text = render::ShowsBlinkingText(screen), cursor = render::ShowsCursor(screen);
  for (uint64_t t = held_.us; t < until;) {
    Draw(held_, render::PhasesAt(t), cellWidth_, scale_, lines_, base_, picture_);
    timing_.Add(picture_, t - origin_);
    // Without blinking the next change is UINT64_MAX, so the whole stretch is one piece. A screen
    // replaced at its own moment never enters the loop.
    t = std::min(until, NextPhaseChange(t, text, cursor));
  }
}

void Player::Take(const Snapshot& shot) {
  if (holding_) {
    PlayHeld(shot.us);
  } else {
    origin_ = shot.us;
  }
  held_ = shot;
  holding_ = true;
}

void Player::End(uint64_t endUs) {
  const uint64_t end = RecordingEnd(endUs);
  if (!holding_) return;
  PlayHeld(end);
  timing_.End(end - origin_);
}

}  // namespace record
