// ExplainShot on pictures made here: which mixtures of a band's frames a line-by-line
// screenshot can hold, and which it cannot.
#include "tests/dos/torn_screenshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Page = std::vector<uint8_t>;

constexpr int BandTop = 22;

void Put(Page& page, int row, int column, uint8_t code, uint8_t attribute) {
  page[static_cast<size_t>((row * 80 + column) * 2)] = code;
  page[static_cast<size_t>((row * 80 + column) * 2 + 1)] = attribute;
}

// Every glyph its own: its bottom line is its code.
std::vector<uint8_t> Font() {
  std::vector<uint8_t> font(4096);
  for (size_t i = 0; i < font.size(); ++i)
    font[i] = i % 16 == 15 ? static_cast<uint8_t>(i / 16) : static_cast<uint8_t>(i * 37 >> 2);
  return font;
}

Page Logo() {
  Page page(4000);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      Put(page, row, column, row < BandTop ? 'L' : ' ', row < BandTop ? 0x02 : 0x07);
  return page;
}

// A full band frame: `rows` band rows of text across the screen, moved on by `step` cells.
Page Frame(int step, int rows) {
  Page page = Logo();
  for (int row = BandTop; row < BandTop + rows; ++row)
    for (int column = 0; column < 80; ++column)
      Put(page, row, column, static_cast<uint8_t>(0x80 + (column + step + row * 3) % 100),
          static_cast<uint8_t>(0x0F - row % 3));
  return page;
}

// Row `row` of `into` made of `left`'s cells before `split` and `right`'s from it on.
Page SplitRow(Page into, int row, const Page& left, const Page& right, int split) {
  for (int column = 0; column < 80; ++column) {
    const size_t at = static_cast<size_t>((row * 80 + column) * 2);
    const Page& from = column < split ? left : right;
    into[at] = from[at];
    into[at + 1] = from[at + 1];
  }
  return into;
}

struct Fixture {
  std::vector<uint8_t> font = Font();
  Page logo = Logo();
  std::vector<Page> frames;  // frames[f]: the page after frame f; frames[0] the logo
  render::TextScreen look;

  explicit Fixture(int rows) {
    frames = {logo, Frame(0, rows), Frame(1, rows), Frame(2, rows)};
    look.font = render::Glyphs{font.data(), 16};
    look.cursor.hidden = true;
  }

  dosbox::BandWrites Writes(int rows) const {
    dosbox::BandWrites writes{logo.data(), rows, {}};
    for (const Page& page : frames) writes.pages.push_back(page.data());
    return writes;
  }

  // The picture whose lines from firstLines[i] on are those of pages[i].
  dosbox::IndexImage Shot(const std::vector<std::pair<int, Page>>& parts) const {
    dosbox::IndexImage image;
    image.width = 720;
    image.height = 400;
    image.pixels.resize(720 * 400);
    std::vector<uint8_t> picture(720 * 400);
    for (size_t i = 0; i < parts.size(); ++i) {
      render::TextScreen screen = look;
      screen.cells = parts[i].second.data();
      render::Rasterize(screen, picture.data(), 720);
      const int end = i + 1 < parts.size() ? parts[i + 1].first : 400;
      std::copy(picture.begin() + parts[i].first * 720, picture.begin() + end * 720,
                image.pixels.begin() + parts[i].first * 720);
    }
    return image;
  }
};

struct ShotCase {
  const char* name;
  int rows;
  // The shot, from the fixture's frames.
  std::function<dosbox::IndexImage(const Fixture&)> shot;
  int firstUnexplainedLine;  // -1: explained
};

class ExplainShotTable : public testing::TestWithParam<ShotCase> {};

TEST_P(ExplainShotTable, AcceptsWhatTheWritesCanShowAndNothingElse) {
  const ShotCase& c = GetParam();
  const Fixture f(c.rows);
  const dosbox::ShotAccount account = dosbox::ExplainShot(c.shot(f), f.Writes(c.rows), f.look);
  EXPECT_EQ(account.explained, c.firstUnexplainedLine < 0) << account.summary;
  EXPECT_EQ(account.firstUnexplainedLine, c.firstUnexplainedLine);
  if (account.explained) {
    EXPECT_EQ(account.lineMoments.size(), 400u);
  }
}

// Row 22 is lines 352-367, row 23 lines 368-383, row 24 lines 384-399.
const ShotCase Cases[] = {
    {"OneFrame", 3,
     [](const Fixture& f) {
       return f.Shot({{0, f.frames[2]}});
     },
     -1},
    {"TheNextFrameFromALineInsideARow", 3,
     [](const Fixture& f) {
       return f.Shot({{0, f.frames[2]}, {373, f.frames[3]}});
     },
     -1},
    {"AnEarlierFrameBelowALaterOne", 3,
     [](const Fixture& f) {
       return f.Shot({{0, f.frames[3]}, {373, f.frames[2]}});
     },
     373},
    {"TheLogoCopyHalfWayAlongARow", 3,
     [](const Fixture& f) {
       return f.Shot({{0, SplitRow(f.frames[2], 22, f.logo, f.frames[2], 40)}});
     },
     -1},
    {"ABandRowHalfCopied", 3,
     [](const Fixture& f) {
       Page page = SplitRow(f.logo, 22, f.frames[3], f.logo, 40);
       return f.Shot({{0, f.frames[2]}, {352, page}});
     },
     -1},
    // A row holds the logo between a frame's text and the next one's: never the two at once,
    // whichever stands left.
    {"AFrameLeftOfTheNextOne", 3,
     [](const Fixture& f) {
       return f.Shot({{0, SplitRow(f.frames[2], 22, f.frames[2], f.frames[3], 40)}});
     },
     352},
    {"TheNextFrameLeftOfOne", 3,
     [](const Fixture& f) {
       return f.Shot({{0, SplitRow(f.frames[2], 22, f.frames[3], f.frames[2], 40)}});
     },
     352},
    // Rows below are copied after: once row 22 has its new text, row 23 is past its logo copy.
    {"ARowBelowStillInTheLogoCopy", 3,
     [](const Fixture& f) {
       Page page = SplitRow(f.logo, 22, f.frames[3], f.frames[3], 0);
       page = SplitRow(page, 23, f.logo, f.frames[2], 40);
       return f.Shot({{0, page}});
     },
     368},
    {"ABandRowCopiedBelowTheLogosRow", 3,
     [](const Fixture& f) {
       Page page = SplitRow(f.logo, 23, f.frames[3], f.logo, 10);
       return f.Shot({{0, page}});
     },
     -1},
    {"TextInARowTheBandDoesNotDraw", 2,
     [](const Fixture& f) {
       return f.Shot({{0, f.frames[2]}, {384, Frame(1, 3)}});
     },
     384},
    {"OneDotOff", 3,
     [](const Fixture& f) {
       dosbox::IndexImage image = f.Shot({{0, f.frames[2]}});
       image.pixels[390 * 720 + 100] ^= 1;
       return image;
     },
     390},
    {"ThePictureOfAnotherMode", 3,
     [](const Fixture& f) {
       dosbox::IndexImage image = f.Shot({{0, f.frames[2]}});
       image.width = 640;
       return image;
     },
     0},
};

INSTANTIATE_TEST_SUITE_P(Shots, ExplainShotTable, testing::ValuesIn(Cases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
