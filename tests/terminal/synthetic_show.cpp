/*
 * Builds 80x25 text pages of character/attribute byte pairs from seeds and changes them step by
 * step, so that a test sees the same screens for the same seed and order of calls. SyntheticBand
 * keeps its place between calls: Next() lays three rows of stored text over a copy of the logo,
 * then advances its counters for the following frame. WipeFrames works out its whole sequence at
 * once from a single page. The functions that take a generator advance the caller's own, so what
 * they produce depends on the calls made before them.
 */
#include "tests/terminal/synthetic_show.h"

#include <cstring>

namespace terminal_fixtures {

namespace {

constexpr int RowBytes = 160;

void Put(Page& page, int row, int column, uint8_t character, uint8_t attribute) {
  page[static_cast<size_t>(row * RowBytes + column * 2)] = character;
  page[static_cast<size_t>(row * RowBytes + column * 2 + 1)] = attribute;
}

}  // namespace

Page SyntheticLogo(uint32_t seed) {
  std::mt19937 rng(seed);
  Page page{};
  // Shades and half blocks, as block art is drawn.
  static const uint8_t Shapes[] = {0xDB, 0xDC, 0xDF, 0xB0, 0xB1, 0xB2, 0xDD, 0xDE};
  static const uint8_t Greys[] = {0x08, 0x07, 0x0F, 0x78, 0x87, 0x7F};
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) Put(page, r, c, 0x20, 0x07);
  // A few letter-like blobs of runs across rows 2-18.
  for (int r = 2; r < 19; ++r) {
    int c = 2 + static_cast<int>(rng() % 4);
    while (c < 78) {
      const int run = 2 + static_cast<int>(rng() % 9);
      const bool ink = rng() % 3 != 0;
      const uint8_t grey = Greys[rng() % sizeof Greys];
      // Two thirds of the inked cells are full blocks; the rest pick from all the shapes, the full
      // block included. A run without ink still moves c on, leaving the blanks already there.
      for (int k = 0; k < run && c < 78; ++k, ++c)
        if (ink) Put(page, r, c, Shapes[rng() % 3 == 0 ? rng() % sizeof Shapes : 0], grey);
    }
  }
  return page;
}

SyntheticBand::SyntheticBand(const Page& logo, uint32_t seed) : logo_(logo), text_(3 * 640) {
  std::mt19937 rng(seed);
  static const uint8_t Colours[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  for (int row = 0; row < 3; ++row) {
    uint8_t line[RowBytes];
    int c = 0;
    while (c < 80) {
      // Words of block letters with blank gaps, a colour per word.
      const int word = 3 + static_cast<int>(rng() % 6);
      const uint8_t colour = Colours[rng() % sizeof Colours];
      for (int k = 0; k < word && c < 80; ++k, ++c) {
        static const uint8_t Letters[] = {0xDB, 0xDC, 0xDF, 0x20, 0xDB};
        line[2 * c] = Letters[rng() % sizeof Letters];
        line[2 * c + 1] = colour;
      }
      for (int k = 0; k < 2 && c < 80; ++k, ++c) {
        line[2 * c] = 0x20;
        line[2 * c + 1] = 0x07;
      }
    }
    // 320 cells: the 160-cell line twice, the line being two copies of 80 cells.
    for (int copy = 0; copy < 4; ++copy)
      std::memcpy(&text_[static_cast<size_t>(row * 640 + copy * RowBytes)], line, RowBytes);
  }
}

Page SyntheticBand::Next() {
  Page page = logo_;
  const int frameWidth = tailPhase_ ? tailWidth_ : enterWidth_;
  for (int row = 0; row < 3; ++row) {
    // Row 22 ends at byte 3680, so the text grows leftwards from the right edge: with enterWidth_
    // 2 only column 79 is covered, with 160 the whole row.
    const int target = 3680 + row * RowBytes - enterWidth_;
    std::memcpy(&page[static_cast<size_t>(target)],
                &text_[static_cast<size_t>(row * 640 + scrollColumn_)],
                static_cast<size_t>(frameWidth));
  }
  if (enterWidth_ == 160)
    scrollColumn_ += 2;
  else
    enterWidth_ += 2;
  // From scroll column 482 on, fewer than 160 bytes of text remain. The width shrinks with them
  // (482 + 158 = 640), which keeps the copy inside the row's text while the band leaves at the
  // left.
  if (640 - 160 < scrollColumn_ && scrollColumn_ < 640 + 1) {
    tailWidth_ -= 2;
    tailPhase_ = true;
  }
  if (tailWidth_ == 0) {
    tailPhase_ = false;
    scrollColumn_ = 0;
    tailWidth_ = 160;
    enterWidth_ = 0;
  }
  return page;
}

std::vector<Page> WipeFrames(const Page& start) {
  std::vector<Page> frames;
  // One row below the screen, where the falling row leaves it.
  std::array<uint8_t, 4000 + RowBytes> vram{};
  std::memcpy(vram.data(), start.data(), 4000);
  uint8_t saved[RowBytes];
  const uint8_t blank[RowBytes] = {};
  // The bottom row falls first, so each later row falls through rows already cleared. Pass 25
  // gives one screen and pass 1 gives 25, 325 in all.
  for (int pass = 25; pass >= 1; --pass) {
    const int passOffset = (pass - 1) * RowBytes;
    std::memcpy(saved, &vram[static_cast<size_t>(passOffset)], RowBytes);
    int fall = passOffset;
    for (int step = pass; step <= 25; ++step) {
      std::memcpy(&vram[static_cast<size_t>(fall + RowBytes)], saved, RowBytes);
      // Clearing the place just left also erases the copy written there by the previous step, so
      // one copy of the row is visible at most.
      std::memcpy(&vram[static_cast<size_t>(fall)], blank, RowBytes);
      Page frame;
      std::memcpy(frame.data(), vram.data(), 4000);
      frames.push_back(frame);
      fall += RowBytes;
    }
  }
  frames.push_back(Page{});
  return frames;
}

Page RandomPage(std::mt19937& rng) {
  Page page;
  for (uint8_t& b : page) b = static_cast<uint8_t>(rng());
  return page;
}

// A cell can be drawn more than once, so count is the upper limit of the cells that change.
void ChangeCells(Page& page, std::mt19937& rng, int count) {
  for (int i = 0; i < count; ++i) {
    const size_t cell = rng() % 2000;
    page[2 * cell] = static_cast<uint8_t>(rng());
    page[2 * cell + 1] = static_cast<uint8_t>(rng());
  }
}

void ChurnAttributes(Page& page, std::mt19937& rng, int count) {
  for (int i = 0; i < count; ++i) page[2 * (rng() % 2000) + 1] = static_cast<uint8_t>(rng());
}

void ShiftRowsLeft(Page& page, std::mt19937& rng, int first, int count) {
  for (int row = first; row < first + count && row < 25; ++row) {
    uint8_t* line = &page[static_cast<size_t>(row * RowBytes)];
    // Source and destination overlap by all but one cell, hence memmove.
    std::memmove(line, line + 2, RowBytes - 2);
    line[RowBytes - 2] = static_cast<uint8_t>(rng());
    line[RowBytes - 1] = static_cast<uint8_t>(rng());
  }
}

// The copy comes before the clearing, or zeros would move down. Row 24 has no row below it and is
// just cleared.
void DropRow(Page& page, int row) {
  if (row + 1 < 25)
    std::memcpy(&page[static_cast<size_t>((row + 1) * RowBytes)],
                &page[static_cast<size_t>(row * RowBytes)], RowBytes);
  std::memset(&page[static_cast<size_t>(row * RowBytes)], 0, RowBytes);
}

}  // namespace terminal_fixtures
