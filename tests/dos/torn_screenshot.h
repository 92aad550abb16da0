// A screenshot of the band as DOSBox can take it: the moments of the program's writes it may
// show, line by line.
//
// DOSBox's VGA (machine=vgaonly) draws its picture one scan line at a time, a line every
// 31.8 us (900 dots at 28.322 MHz), each line from video memory as it holds at that moment,
// while the emulated processor goes on between the lines; a screenshot is one such picture.
// The band writes video memory in place, with no wait for the retrace: every frame copies the
// whole logo over the page, then each band row's text from its left, cell by cell in ascending
// order (REP MOVSW moves a whole cell a word, and the emulator may stop a REP between two
// words to draw a line). So one shot may hold, from top to bottom, lines of one frame and
// then of the next, and a line drawn during the copies shows a row part rewritten: the
// logo's cells up to some cell and the last frame's after it, or the new text up to some cell
// and the logo's after it. Nothing else: the lines' moments only go forwards down the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/rasterizer.h"
#include "tests/dos/screen_image.h"

namespace dosbox {

// The band's copies in one frame, in the program's order: the logo over cells 0-1999, then
// band row j (screen row 22 + j) for j = 0 .. bandRows - 1, each a whole screen row (cells
// outside the text's span get the logo's cell again, which is what they already hold).
struct BandWrites {
  const uint8_t* logo = nullptr;  // the logo's page, 4000 bytes
  int bandRows = 3;
  // pages[0]: the page before frame 1; pages[f]: the page when frame f's copies are done.
  std::vector<const uint8_t*> pages;
};

// A moment of the writes: frame `frame` with its first `written` cell writes done (the logo's
// 2000, then 80 a band row).
struct WriteMoment {
  int frame = 1;
  int written = 0;
};

struct ShotAccount {
  bool explained = false;
  int firstUnexplainedLine = -1;  // when not explained
  // The moment each scan line shows (the earliest that fits), when explained.
  std::vector<WriteMoment> lineMoments;
  // The lines and their moments in words: "lines 0-371 frame 37 done, 372-399 frame 38 done".
  std::string summary;
};

// Whether every scan line of `shot` is its line of a moment of `writes`, the moments going
// forwards from the top line to the bottom one; the picture of a moment is the rasterizer's
// (`look`: font, cursor and the blink phases, of which the best fitting pair is taken).
ShotAccount ExplainShot(const IndexImage& shot, const BandWrites& writes, render::TextScreen look);

}  // namespace dosbox
