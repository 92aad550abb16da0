#include "hosts/record/recording_colours.h"

#include <vector>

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

}  // namespace

bool ChooseRecordingColours(Recording& recording, render::Palette& palette) {
  // The colours in the order they are first needed, the show's own (any palette other than
  // the default one) before the others, so that those are the ones kept.
  std::vector<render::Rgb> colours;
  const auto add = [&colours](const render::Rgb& colour) {
    for (const render::Rgb& have : colours)
      if (have == colour) return;
    colours.push_back(colour);
  };
  for (const bool own : {true, false})
    for (const Snapshot& shot : recording.snapshots) {
      if ((shot.screen.palette != render::DefaultPalette()) != own) continue;
      const std::array<bool, 16> used = IndicesUsed(shot.screen);
      for (size_t i = 0; i < 16; ++i)
        if (used[i]) add(shot.screen.palette[i]);
    }
  const bool exact = colours.size() <= 16;
  // Entries no frame needs keep the default colours, as a recording of the built-in show has.
  palette = render::DefaultPalette();
  for (size_t i = 0; i < colours.size() && i < 16; ++i) palette[i] = colours[i];
  if (colours.size() <= 16 && recording.snapshots.size() > 0) {
    bool allDefault = true;
    for (const Snapshot& shot : recording.snapshots)
      allDefault = allDefault && shot.screen.palette == render::DefaultPalette();
    // The built-in show's recordings stay as they were: index for index.
    if (allDefault) palette = render::DefaultPalette();
  }
  for (Snapshot& shot : recording.snapshots)
    for (size_t i = 0; i < 16; ++i) {
      size_t best = 0;
      for (size_t p = 1; p < 16; ++p)
        if (Distance(shot.screen.palette[i], palette[p]) <
            Distance(shot.screen.palette[i], palette[best]))
          best = p;
      shot.colourMap[i] = static_cast<uint8_t>(best);
    }
  return exact;
}

}  // namespace record
