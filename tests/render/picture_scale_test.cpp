#include "render/picture_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace render {
namespace {

struct FitCase {
  int width, height;
  PictureRect expected;
};

TEST(PictureScale, WholeStepsWhereTheyFitAndTheLargest43RectangleOtherwise) {
  const FitCase cases[] = {
      // One whole step exactly, and with room left over: the step, centred.
      {720, 540, {0, 0, 720, 540}},
      {1280, 1024, {280, 242, 720, 540}},
      {1439, 1079, {359, 269, 720, 540}},
      // Two and three steps; a wide and a tall output keep the step the narrow side allows.
      {1440, 1080, {0, 0, 1440, 1080}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {1920, 1200, {240, 60, 1440, 1080}},
      {2560, 1440, {560, 180, 1440, 1080}},
      {2160, 1620, {0, 0, 2160, 1620}},
      {3840, 2160, {480, 0, 2880, 2160}},
      {1440, 4000, {0, 1460, 1440, 1080}},
      // Smaller than one step: letterboxed to the full width or the full height.
      {640, 480, {0, 0, 640, 480}},
      {700, 540, {0, 7, 700, 525}},
      {720, 500, {27, 0, 666, 500}},
      {500, 300, {50, 0, 400, 300}},
      {300, 500, {0, 137, 300, 225}},
      {1, 1, {0, 0, 1, 1}},
      // Nothing to draw on.
      {0, 540, {}},
      {720, 0, {}},
      {-5, 100, {}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const PictureRect r = FitPicture(c.width, c.height);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
  }
}

TEST(PictureScale, EveryPictureIsFourByThreeWithinARow) {
  for (int w = 1; w <= 3000; w += 37) {
    for (int h = 1; h <= 2000; h += 29) {
      const PictureRect r = FitPicture(w, h);
      ASSERT_LE(r.x + r.w, w);
      ASSERT_LE(r.y + r.h, h);
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      // 4:3 to the pixel; a whole step when one fits, else as wide or as high as the output.
      ASSERT_LT(std::abs(r.w * 3 - r.h * 4), 4) << w << "x" << h;
      if (w >= MonitorPictureWidth && h >= MonitorPictureHeight) {
        ASSERT_EQ(r.w % MonitorPictureWidth, 0) << w << "x" << h;
        ASSERT_EQ(r.w / MonitorPictureWidth * MonitorPictureHeight, r.h) << w << "x" << h;
      } else {
        ASSERT_TRUE(r.w == w || r.h == h) << w << "x" << h;
      }
    }
  }
}

struct IndexCase {
  int d, source, destination, expected;
};

TEST(PictureScale, NearestNeighbourTakesTheDotUnderThePixelCentre) {
  const IndexCase cases[] = {
      // A whole step across: every dot exactly k pixels wide.
      {0, 720, 1440, 0},
      {1, 720, 1440, 0},
      {2, 720, 1440, 1},
      {1439, 720, 1440, 719},
      {2159, 720, 2160, 719},
      {2157, 720, 2160, 719},
      {2156, 720, 2160, 718},
      // 400 lines on 540 rows: 1.35 rows a line, so lines take one or two rows.
      {0, 400, 540, 0},
      {1, 400, 540, 1},
      {2, 400, 540, 1},
      {3, 400, 540, 2},
      {539, 400, 540, 399},
      // Shrinking skips dots.
      {0, 720, 400, 0},
      {1, 720, 400, 2},
      {399, 720, 400, 719},
  };
  for (const IndexCase& c : cases)
    EXPECT_EQ(SourceIndex(c.d, c.source, c.destination), c.expected)
        << c.d << " of " << c.destination << " from " << c.source;
}

}  // namespace
}  // namespace render
