// Screens like the show's but of any seed, so the encoder meets more than the one logo and
// banner the program has: a greyscale block-art logo, three rows of bright banner text run
// across the bottom rows by the band's own rules (a 400-frame cycle: 1 empty, 79 entering,
// 241 full, 79 leaving), and the rows dropping off the bottom as the wipe drops them. Also
// random screens and changes.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace terminal_fixtures {

using Page = std::array<uint8_t, 4000>;

// Block art in black, dark grey, light grey and white; the bottom three rows blank.
Page SyntheticLogo(uint32_t seed);

// The band over `logo`: frame 1 is the first of a cycle. The text is 3 rows of 320 cells,
// each one 160-cell line twice, in bright colours on black.
class SyntheticBand {
 public:
  SyntheticBand(const Page& logo, uint32_t seed);
  // The screen as the next frame draws it.
  Page Next();

 private:
  Page logo_;
  std::vector<uint8_t> text_;  // 3 x 640 bytes
  int scrollColumn_ = 0, enterWidth_ = 0, tailWidth_ = 160;
  bool tailPhase_ = false;
};

// The 325 screens of the row-drop wipe that starts from `start`, one per 10 ms step, and the
// all-zero screen it ends with.
std::vector<Page> WipeFrames(const Page& start);

// Any bytes at all, characters and attributes alike.
Page RandomPage(std::mt19937& rng);
// `count` cells get new random characters and attributes.
void ChangeCells(Page& page, std::mt19937& rng, int count);
// `count` cells keep their characters and get new attributes.
void ChurnAttributes(Page& page, std::mt19937& rng, int count);
// Rows first..first+count-1 move one cell to the left; a random cell comes in at the right.
void ShiftRowsLeft(Page& page, std::mt19937& rng, int first, int count);
// Row `row` moves one row down over the row below it and leaves zero cells behind.
void DropRow(Page& page, int row);

}  // namespace terminal_fixtures
