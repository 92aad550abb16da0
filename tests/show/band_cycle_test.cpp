// The band's frame computation for every allowed row count. The program is built with
// ScrollRows 3, so the other counts are run here through the routines RunScrollBand itself
// uses: the state change from frame to frame for a given RowStride, and the drawing of the
// band rows from that state.
#include <gtest/gtest.h>

#include <string>

#include "loader/scroll_band.h"
#include "tests/show/in_process_pc.h"

namespace {

using show_test::InProcessPc;

constexpr int BandRowOffset = 3520;  // screen row 22
constexpr int RowBytes = 160;

// The parked text: no two cells alike, and none like a cell of the screen around it.
uint8_t ParkedByte(int i) {
  return i % 2 == 0 ? static_cast<uint8_t>(0x80 + (i / 2) % 120)
                    : static_cast<uint8_t>(0x40 + (i / 2) / 120);
}

// Which text cell frame `frame` shows in screen cell `column` of every band row, as the frame
// table has it: the text comes in at the right edge one cell per frame from frame 2, fills
// the row from frame 81 on with text cell frame - 81 at the left edge, and runs out on the
// left once its last cell has passed; frame 1 shows none. -1: the logo shows there.
int ShownTextCell(int frame, int column, int cellsPerRow) {
  if (frame == 1) return -1;
  if (frame <= 80) {
    const int cell = column - (81 - frame);
    return cell >= 0 ? cell : -1;
  }
  const int cell = frame - 81 + column;
  return cell < cellsPerRow ? cell : -1;
}

bool SameState(BandState a, BandState b) {
  return a.ScrollColumn == b.ScrollColumn && a.EnterWidth == b.EnterWidth &&
         a.TailWidth == b.TailWidth && a.TailPhase == b.TailPhase;
}

struct RowCountCase {
  int16_t rows;
  int cycleFrames;
  int fullFrames;
};

class BandCycle : public testing::TestWithParam<RowCountCase> {};

// One whole cycle drawn frame by frame: every band row against the frame table, the rows
// below the last band row untouched, every copy inside its own scroll-text row and band row.
TEST_P(BandCycle, DrawsEveryFrameOfTheCycleAsTheFrameTableHasIt) {
  const RowCountCase c = GetParam();
  InProcessPc pc;
  uint8_t* video = pc.Video();
  for (int i = 0; i < ScrollTextBytes; ++i) video[ScratchOffset + i] = ParkedByte(i);
  // What the logo copy of each frame would put under the band.
  for (int i = BandRowOffset; i < ScratchOffset; ++i) video[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> before = pc.VideoCopy();

  const int16_t stride = static_cast<int16_t>(ScrollTextBytes / c.rows);
  const int cellsPerRow = stride / 2;
  RowStride = stride;
  BandState band = BandStart;
  int counts[4] = {0, 0, 0, 0};  // empty, entering, full, leaving
  int frame = 0;
  do {
    ++frame;
    std::memcpy(video + BandRowOffset, before.data() + BandRowOffset,
                ScratchOffset - BandRowOffset);
    Band = band;
    FrameWidth = FrameWidthOf(band);
    const int phase = band.TailPhase                 ? 3
                      : band.EnterWidth == BandWidth ? 2
                      : FrameWidth == 0              ? 0
                                                     : 1;
    ++counts[phase];
    pc.recorder.copies.clear();
    DrawBandRows(c.rows);

    ASSERT_EQ(pc.recorder.copies.size(), static_cast<size_t>(c.rows)) << "frame " << frame;
    for (int k = 0; k < c.rows; ++k) {
      const show_test::CopySeen& copy = pc.recorder.copies[static_cast<size_t>(k)];
      const int from = copy.source.Offset, to = copy.destination.Offset, n = copy.count;
      SCOPED_TRACE("frame " + std::to_string(frame) + " band row " + std::to_string(k));
      EXPECT_EQ(copy.source.Segment, ColourTextSegment);
      EXPECT_EQ(copy.destination.Segment, ColourTextSegment);
      EXPECT_EQ(from % 2 + to % 2 + n % 2, 0);
      EXPECT_GE(from, ScratchOffset + k * stride);
      EXPECT_LE(from + n, ScratchOffset + (k + 1) * stride);
      EXPECT_GE(to, BandRowOffset + k * RowBytes);
      EXPECT_LE(to + n, BandRowOffset + (k + 1) * RowBytes);
    }
    for (int k = 0; k < 3; ++k) {
      for (int column = 0; column < 80; ++column) {
        const int at = BandRowOffset + k * RowBytes + column * 2;
        const int cell = k < c.rows ? ShownTextCell(frame, column, cellsPerRow) : -1;
        const uint8_t* wanted =
            cell >= 0 ? video + ScratchOffset + k * stride + cell * 2 : before.data() + at;
        ASSERT_TRUE(video[at] == wanted[0] && video[at + 1] == wanted[1])
            << "frame " << frame << ", band row " << k << ", column " << column
            << (cell >= 0 ? ": text cell " + std::to_string(cell) : std::string(": the logo"));
      }
    }
    EXPECT_TRUE(std::equal(video, video + BandRowOffset, before.data())) << "frame " << frame;
    EXPECT_TRUE(std::equal(video + ScratchOffset, video + show_test::VideoBytes,
                           before.data() + ScratchOffset))
        << "frame " << frame;

    band = LeaveOrRestart(AdvanceBand(band), stride);
  } while (!SameState(band, BandStart) && frame < 5000);

  EXPECT_EQ(frame, c.cycleFrames);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 79);
  EXPECT_EQ(counts[2], c.fullFrames);
  EXPECT_EQ(counts[3], 79);
}

INSTANTIATE_TEST_SUITE_P(RowCounts, BandCycle,
                         testing::Values(RowCountCase{1, 1040, 881}, RowCountCase{2, 560, 401},
                                         RowCountCase{3, 400, 241}),
                         [](const testing::TestParamInfo<RowCountCase>& p) {
                           return std::to_string(p.param.rows) + "Rows";
                         });

}  // namespace
