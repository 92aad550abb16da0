#include "hosts/record/recording_colours.h"

namespace record {

namespace {

// The indices a snapshot's cells draw with: every foreground, and the backgrounds of eight or,
// without the blink, sixteen colours.
std::array<bool, 16> IndicesUsed(const render::ScreenSnapshot& screen) {
  std::array<bool, 16> used{};
  for (size_t i = 1; i < screen.cells.size(); i += 2) {
    const uint8_t attribute = screen.cells[i];
    used[attribute & 0x0F] = true;
    used[(attribute >> 4) & (screen.blink ? 0x07 : 0x0F)] = true;
  }
  return used;
}

int Distance(const render::Rgb& a, const render::Rgb& b) {
  const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
  return r * r + g * g + bl * bl;
}

void Add(std::vector<render::Rgb>& colours, const render::Rgb& colour) {
  for (const render::Rgb& have : colours)
    if (have == colour) return;
  colours.push_back(colour);
}

}  // namespace

void ColourGatherer::Take(const Snapshot& shot) {
  const bool own = shot.screen.palette != render::DefaultPalette();
  allDefault_ = allDefault_ && !own;
  const std::array<bool, 16> used = IndicesUsed(shot.screen);
  for (size_t i = 0; i < 16; ++i)
    if (used[i]) Add(own ? own_ : others_, shot.screen.palette[i]);
}

bool ColourGatherer::Choose(render::Palette& palette) const {
  std::vector<render::Rgb> colours = own_;
  for (const render::Rgb& colour : others_) Add(colours, colour);
  const bool exact = colours.size() <= 16;
  // Entries no frame needs keep the default colours, as a recording of the built-in show has;
  // the built-in show's recordings stay as they were, index for index.
  palette = render::DefaultPalette();
  if (!allDefault_)
    for (size_t i = 0; i < colours.size() && i < 16; ++i) palette[i] = colours[i];
  return exact;
}

void MapColours(Snapshot& shot, const render::Palette& palette) {
  for (size_t i = 0; i < 16; ++i) {
    size_t best = 0;
    for (size_t p = 1; p < 16; ++p)
      if (Distance(shot.screen.palette[i], palette[p]) <
          Distance(shot.screen.palette[i], palette[best]))
        best = p;
    shot.colourMap[i] = static_cast<uint8_t>(best);
  }
}

}  // namespace record
