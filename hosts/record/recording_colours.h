// One palette for a whole recording, whose formats hold 16 colours for every frame, while the
// program changes the VGA's colours between the show and the credits: the colours the frames
// draw with under each of the run's palettes, together. When they are 16 or fewer, every frame
// keeps its colours exactly; when more, the show's own colours are kept and the others take
// the nearest of them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/record/capture.h"
#include "render/palette.h"

namespace record {

// The colours the screens draw with, gathered as they come.
class ColourGatherer : public ScreenSink {
 public:
  void Take(const Snapshot& shot) override;
  void End(uint64_t) override {}
  // The recording's palette; true when no colour had to be made nearer.
  bool Choose(render::Palette& palette) const;

 private:
  // In the order they are first needed: the show's own (any palette other than the default
  // one), then the others, so that the show's are the ones kept.
  std::vector<render::Rgb> own_, others_;
  bool allDefault_ = true;
};

// `shot`'s palette entry in `palette` for each VGA colour index (Snapshot::colourMap).
void MapColours(Snapshot& shot, const render::Palette& palette);

}  // namespace record
