// The scroll text: the part the program reads, as embedded, and the rest of the block in
// ScrollTextBlock.xb that shows how it was made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/assets.h"
#include "common/artfiles/xbin.h"
#include "common/files/file_bytes.h"
#include "tests/assets/art_cells.h"
#include "tools/art/scroll_layout.h"

namespace {

using art_cells::Cell;

constexpr int RowCells = 320;
constexpr int LineCells = 160;

// Cell k of scroll-text row i, as the band reads it.
Cell ScrollAt(int row, int k) {
  const int at = row * RowCells * 2 + k * 2;
  return Cell{ScrollTextBlock[at], ScrollTextBlock[at + 1]};
}
bool Drawn(int k) {
  for (int row = 0; row < ScrollRows; ++row)
    if (!art_cells::IsBlank(ScrollAt(row, k))) return true;
  return false;
}

TEST(ScrollText, ThreeRowsOf640BytesAreTheWholeReadPart) {
  EXPECT_EQ(ScrollRows, 3);
  EXPECT_EQ(ScrollTextBytes % ScrollRows, 0);
  EXPECT_EQ(ScrollTextBytes / ScrollRows, RowCells * 2);
}

TEST(ScrollText, EveryRowRepeatsItself160CellsOn) {
  for (int row = 0; row < ScrollRows; ++row)
    for (int k = 0; k < LineCells; ++k)
      EXPECT_EQ(ScrollAt(row, k), ScrollAt(row, k + LineCells)) << "row " << row << " cell " << k;
}

TEST(ScrollText, EachRowUsesItsOwnCharactersAndAttributes) {
  using Set = std::set<std::pair<int, int>>;
  const Set drawn[3] = {
      {{0xDF, 0x0F}, {0xDC, 0x0F}, {0xB2, 0x7F}},  // top: white
      {{0xB1, 0x7F}, {0xDF, 0x07}, {0xDC, 0x07}},  // middle: white into light grey
      {{0xDF, 0x07}},                              // bottom: light grey
  };
  for (int row = 0; row < ScrollRows; ++row) {
    int count = 0;
    for (int k = 0; k < RowCells; ++k) {
      const Cell cell = ScrollAt(row, k);
      if (cell.ch == 0x20) {
        EXPECT_TRUE(cell.attr == 0x0F || cell.attr == 0x07) << "row " << row << " cell " << k;
      } else {
        ++count;
        EXPECT_TRUE(drawn[row].count({cell.ch, cell.attr}))
            << "row " << row << " cell " << k << std::hex << ": " << int(cell.ch) << "/"
            << int(cell.attr);
      }
    }
    EXPECT_GT(count, 0) << "row " << row;
  }
}

TEST(ScrollText, TheBannerFillsCells0To101AndTheRestIsBlank) {
  EXPECT_TRUE(Drawn(0));
  EXPECT_TRUE(Drawn(101));
  for (int k = 102; k < LineCells; ++k) EXPECT_FALSE(Drawn(k)) << "cell " << k;
}

// The banner's characters are the runs of drawn columns; the blank columns between them
// tell characters, words and the mark apart.
TEST(ScrollText, CharactersWordsAndTheMarkAreSpacedAsDrawn) {
  struct Run {
    int first, width;
  };
  std::vector<Run> runs;
  for (int k = 0; k < LineCells; ++k) {
    if (!Drawn(k)) continue;
    if (runs.empty() || runs.back().first + runs.back().width != k) runs.push_back({k, 0});
    ++runs.back().width;
  }
  ASSERT_EQ(runs.size(), 23u) << "22 letters and digits and the mark";
  for (const Run& run : runs) {
    EXPECT_GE(run.width, 1);
    EXPECT_LE(run.width, 4);
  }
  std::vector<int> gaps;
  for (size_t i = 1; i < runs.size(); ++i)
    gaps.push_back(runs[i].first - runs[i - 1].first - runs[i - 1].width);

  // The first word, seven letters like the caption's, then two blank columns, the mark and
  // eight blank columns.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gaps[i], 1) << "in the first word, gap " << i;
  EXPECT_EQ(gaps[6], 2);
  EXPECT_EQ(gaps[7], 8);
  const Run mark = runs[7];
  EXPECT_EQ(mark.width, 1);
  EXPECT_EQ(ScrollAt(0, mark.first), (Cell{0xDC, 0x0F}));
  EXPECT_EQ(ScrollAt(1, mark.first), (Cell{0xDC, 0x07}));
  EXPECT_TRUE(art_cells::IsBlank(ScrollAt(2, mark.first)));

  // Three words of eleven letters and a four-digit year: four between words, one between
  // characters.
  std::vector<int> wordLengths = {1};
  for (size_t i = 8; i < gaps.size(); ++i) {
    EXPECT_TRUE(gaps[i] == 1 || gaps[i] == 4) << "gap " << i << " is " << gaps[i];
    if (gaps[i] == 4)
      wordLengths.push_back(1);
    else
      ++wordLengths.back();
  }
  ASSERT_EQ(wordLengths.size(), 4u);
  EXPECT_EQ(wordLengths[0] + wordLengths[1] + wordLengths[2], 11);
  EXPECT_EQ(wordLengths[3], 4);
}

class ScrollTextFile : public testing::Test {
 protected:
  void SetUp() override { image_ = artfiles::ReadXBin(art_cells::AssetFile("ScrollTextBlock.xb")); }
  Cell Line(int line, int column) const { return art_cells::At(image_.cells.data(), line, column); }
  artfiles::XBinImage image_;
};

TEST_F(ScrollTextFile, TheLoadedPartIsTheLayoutOfTheDrawnBanner) {
  ASSERT_EQ(image_.width, 80);
  ASSERT_EQ(image_.height, 100);
  const std::vector<uint8_t> laidOut = art::LayOutScrollText(image_);
  ASSERT_EQ(laidOut.size(), static_cast<size_t>(ScrollTextBytes));
  EXPECT_TRUE(std::equal(laidOut.begin(), laidOut.end(), image_.cells.begin()))
      << "run glowbug-art layout on ScrollTextBlock.xb";
  EXPECT_TRUE(std::equal(laidOut.begin(), laidOut.end(), ScrollTextBlock))
      << "the program embeds the loaded part";
}

// The rest of the block, in its 80-cell lines.
TEST_F(ScrollTextFile, TheRestHoldsTheDrawnBannerAndANoteAboutIt) {
  // The drawn passes: pass 2 is pass 1 again, and pass 1 is the banner.
  for (int line = 14; line < 20; ++line)
    for (int column = 0; column < 80; ++column)
      EXPECT_EQ(Line(line, column), Line(line + 6, column)) << "line " << line;
  int noteLines = 0;
  for (int line = 12; line < 100; ++line) {
    if (line >= 14 && line <= 25) continue;
    SCOPED_TRACE("line " + std::to_string(line));
    const bool note = line >= 28 && line <= 50 && line % 2 == 0;
    int letters = 0;
    for (int column = 0; column < 80; ++column) {
      const Cell cell = Line(line, column);
      if (!note) {
        EXPECT_EQ(cell, art_cells::Empty) << "column " << column;
        continue;
      }
      EXPECT_EQ(cell.attr, 0x0F) << "column " << column;
      EXPECT_TRUE(cell.ch >= 0x20 && cell.ch < 0x7F) << "plain text, column " << column;
      if (cell.ch != 0x20) ++letters;
    }
    if (note) {
      EXPECT_GT(letters, 0) << "an empty line in the note";
      ++noteLines;
    }
  }
  EXPECT_EQ(noteLines, 12);
}

// The layout step as the tool does it: a copy with its top part spoilt comes back whole.
TEST_F(ScrollTextFile, TheLayoutToolRebuildsTheLoadedPart) {
  const std::filesystem::path copy = std::filesystem::temp_directory_path() /
                                     ("glowbug-layout-" + std::to_string(getpid()) + ".xb");
  artfiles::XBinImage spoilt = image_;
  for (int i = 0; i < ScrollTextBytes; ++i) spoilt.cells[i] = static_cast<uint8_t>(i);
  artfiles::WriteXBin(copy, spoilt);
  const std::string command =
      std::string(GLOWBUG_ART_TOOL) + " layout " + copy.string() + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const artfiles::XBinImage back = artfiles::ReadXBin(copy);
  std::filesystem::remove(copy);
  EXPECT_EQ(back.cells, image_.cells);
  EXPECT_EQ(back.font, image_.font);
  EXPECT_EQ(back.sauce, image_.sauce);
}

}  // namespace
