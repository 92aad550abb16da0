// The encoders on made-up frame sequences, so that they are right whatever the show draws:
// the timing on each format's grid, the merging, the changed rectangles, and each file read
// back by a standard decoder (Pillow for the APNG, giflib for the GIF).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/files/output_file.h"
#include "hosts/record/apng_encoder.h"
#include "hosts/record/frame_timing.h"
#include "hosts/record/gif_encoder.h"
#include "hosts/record/indexed_image.h"
#include "render/palette.h"
#include "tests/record/apng_file.h"
#include "tests/record/frame_hash.h"
#include "tests/record/gif_file.h"
#include "tests/record/pillow_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/monitor_rows.h"

namespace {

using record::Image;
using record::Rect;

// Remembers what it was given; a picture is named by its first dot.
class ListEncoder final : public record::FrameEncoder {
 public:
  // The default is the largest 16-bit delay; a smaller one lets a case reach the limit with short
  // times.
  explicit ListEncoder(uint32_t maxDelay = 65535) : max_(maxDelay) {}
  void Write(const Image& image, uint32_t delay) override {
    written.emplace_back(image.pixels[0], delay);
  }
  // The tests call Finish on the merger alone, so this flag shows that the merger passes it on.
  void Finish() override { finished = true; }
  uint32_t MaxDelay() const override { return max_; }
  std::vector<std::pair<int, uint32_t>> written;
  bool finished = false;

 private:
  uint32_t max_;
};

// Equal names stand for equal pictures, which the merging depends on. The name has to fit a byte.
Image Named(int name) {
  Image image(2, 1);
  image.pixels[0] = static_cast<uint8_t>(name);
  return image;
}

struct TimingCase {
  const char* what;
  // The shortest delay is in units, not microseconds: 10000 and 2 mean hundredths of a second and
  // at least 20 ms.
  uint64_t unitUs, shortest;
  std::vector<std::pair<int, uint64_t>> pictures;  // name, start (us)
  uint64_t endUs;
  std::vector<std::pair<int, uint32_t>> frames;  // name, delay (units)
  // Last, so that a case which doesn't test the limit can leave it out.
  uint32_t maxDelay = 65535;
};

TEST(FrameTiming, PutsBoundariesOnTheGridAndMergesWhatDoesNotChange) {
  // In hundredths, starts of 0, 28, 56, 84 and 112 ms and the end at 140 ms round to 0, 3, 6, 8,
  // 11 and 14, which gives delays of 3, 3, 2, 3 and 3. In the dropped-picture case the starts
  // round to 0, 3, 4 and 6: picture 2 would last one unit, so the second picture 1 takes its place
  // at 3 and then joins the first one, for 6 units in all.
  const std::vector<TimingCase> cases = {
      {"band frames in milliseconds",
       1000,
       1,
       {{1, 0}, {2, 28000}, {3, 56000}},
       84000,
       {{1, 28}, {2, 28}, {3, 28}}},
      {"band frames in hundredths: the boundaries rounded, not the delays",
       10000,
       2,
       {{1, 0}, {2, 28000}, {3, 56000}, {4, 84000}, {5, 112000}},
       140000,
       {{1, 3}, {2, 3}, {3, 2}, {4, 3}, {5, 3}}},
      {"10 ms steps under a 20 ms shortest delay: every second one, the later picture",
       10000,
       2,
       {{1, 0}, {2, 10000}, {3, 20000}, {4, 30000}, {5, 40000}, {6, 50000}},
       60000,
       {{2, 2}, {4, 2}, {6, 2}}},
      {"unchanged pictures lengthen the frame before them",
       1000,
       1,
       {{1, 0}, {1, 28000}, {2, 56000}, {2, 84000}, {2, 112000}},
       140000,
       {{1, 56}, {2, 84}}},
      {"a dropped picture between two same ones leaves one frame",
       10000,
       2,
       {{1, 0}, {2, 30000}, {1, 35000}, {3, 60000}},
       90000,
       {{1, 6}, {3, 3}}},
      {"a last frame shorter than the shortest gives its time to the one before",
       10000,
       2,
       {{1, 0}, {2, 100000}},
       110000,
       {{1, 11}}},
      {"a lone short frame keeps its time", 10000, 2, {{1, 0}}, 10000, {{1, 1}}},
      {"a picture shorter than half a unit vanishes",
       1000,
       1,
       {{1, 0}, {2, 5000}, {3, 5400}},
       9000,
       {{1, 5}, {3, 4}}},
      {"a delay beyond the format's limit goes on in repeated frames",
       1000,
       1,
       {{1, 0}},
       250000,
       {{1, 100}, {1, 100}, {1, 50}},
       100},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.what);
    ListEncoder encoder(c.maxDelay);
    record::FrameMerger merger(encoder);
    record::FrameTiming timing(merger, c.unitUs, c.shortest);
    // Starts are given in rising order, and a picture's length is known only when the next start
    // or the end arrives.
    for (const auto& [name, start] : c.pictures) timing.Add(Named(name), start);
    timing.End(c.endUs);
    // Comes after End, which hands over the last picture, and before the comparison, so that a
    // frame still held for merging is written out.
    merger.Finish();
    EXPECT_EQ(encoder.written, c.frames);
    EXPECT_TRUE(encoder.finished);
  }
}

TEST(FrameTiming, CarriesTheRoundingSoTheTotalStaysExact) {
  // 1000 band frames of 28 ms in hundredths: 28 000 ms are 2800, whatever each frame got.
  ListEncoder encoder;
  record::FrameMerger merger(encoder);
  record::FrameTiming timing(merger, 10000, 2);
  // The names alternate between 1 and 2, so no two neighbours merge and all 1000 frames stay
  // apart.
  for (int i = 0; i < 1000; ++i) timing.Add(Named(i % 2 + 1), static_cast<uint64_t>(i) * 28000);
  timing.End(28000000);
  merger.Finish();
  ASSERT_EQ(encoder.written.size(), 1000u);
  uint64_t total = 0;
  for (const auto& [name, delay] : encoder.written) {
    // The boundaries lie 2.8 units apart, so rounded ones differ by 2 or 3. Rounding each delay by
    // itself would make every one 3 and the total 3000.
    EXPECT_TRUE(delay == 2 || delay == 3) << delay;
    total += delay;
  }
  EXPECT_EQ(total, 2800u);
}

TEST(ChangedRect, IsTheBoundingBoxOfEveryDotThatDiffers) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // x, y
    Rect rect;
  };
  // The sides may come from different dots: with (12,1) and (2,7) the left is 2 and the top 1, the
  // width 12 - 2 + 1 = 11 and the height 7 - 1 + 1 = 7. No change at all gives the empty
  // rectangle.
  const std::vector<Case> cases = {
      {"nothing", {}, Rect{}},
      {"one dot", {{5, 3}}, Rect{5, 3, 1, 1}},
      {"the first and the last dot", {{0, 0}, {15, 9}}, Rect{0, 0, 16, 10}},
      {"two dots far apart", {{12, 1}, {2, 7}}, Rect{2, 1, 11, 7}},
      {"a right edge on a row below the left edge's", {{3, 2}, {9, 4}, {6, 3}}, Rect{3, 2, 7, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image before(16, 10), after(16, 10);
    // The two pictures start out alike, so they differ at the listed dots and nowhere else.
    for (const auto& [x, y] : c.changed) after.Row(y)[x] = 7;
    EXPECT_EQ(record::ChangedRect(before, after), c.rect);
  }
}

TEST(ScaleImage, MakesEveryDotASquare) {
  Image small(2, 2);
  small.pixels = {1, 2, 3, 4};
  Image big;
  // The 3 multiplies the width, while the 6 is the finished height in lines. The target starts
  // empty and takes its size from the call.
  record::ScaleImage(small, 3, 6, big);
  ASSERT_EQ(big.width, 6);
  ASSERT_EQ(big.height, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(big.Row(y)[x], small.Row(y / 3)[x / 3]) << x << "," << y;
}

// Each of 400 lines told apart by its three dots (its number in base 16), stretched to 540.
TEST(ScaleImage, PutsEachLineWhereTheMonitorShapeShowsIt) {
  Image lines(3, 400);
  for (int y = 0; y < 400; ++y) {
    lines.Row(y)[0] = static_cast<uint8_t>(y % 16);
    lines.Row(y)[1] = static_cast<uint8_t>(y / 16 % 16);
    lines.Row(y)[2] = static_cast<uint8_t>(y / 256);
  }
  // The scale widens the dots only; the height is 540 at both scales.
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Image tall;
    record::ScaleImage(lines, scale, 540, tall);
    ASSERT_EQ(tall.width, 3 * scale);
    ASSERT_EQ(tall.height, 540);
    // Each row names a source line and the run of output lines that must show it.
    for (const testing_support::MonitorRow& row : testing_support::MonitorRows540()) {
      SCOPED_TRACE(row.source);
      for (const int line : row.lines)
        for (int x = 0; x < tall.width; ++x)
          EXPECT_EQ(tall.Row(line)[x], lines.Row(row.source)[x / scale]) << line << "," << x;
      // The line before and after the run show other source lines.
      const int before = row.lines.front() - 1, after = row.lines.back() + 1;
      // The run at the top has no line before it, and the one at the bottom none after it.
      if (before >= 0) {
        // Three bytes are enough at either scale: neighbouring source lines differ in their lowest
        // digit, which is the first dot.
        EXPECT_NE(std::memcmp(tall.Row(before), tall.Row(row.lines[0]), 3), 0);
      }
      if (after < 540) {
        EXPECT_NE(std::memcmp(tall.Row(after), tall.Row(row.lines[0]), 3), 0);
      }
    }
  }
}

// A made-up show: pictures of 37 x 21 dots (an odd width, so the last byte of a 4-bit line
// holds one dot), each changing some of the one before in a different way.
struct Sequence {
  // The two lists go together by index: a picture is shown for the duration at its own place.
  std::vector<Image> pictures;
  std::vector<uint64_t> durationsMs;
};

Sequence MadeUpShow() {
  Sequence s;
  Image a(37, 21);
  // A fixed seed gives the same noise on every run. The multiplication wraps at 32 bits, which is
  // well defined for unsigned numbers, and four of the upper bits are taken as a colour from 0 to
  // 15.
  uint32_t seed = 12345;
  for (uint8_t& dot : a.pixels) {
    seed = seed * 1103515245 + 12345;
    dot = static_cast<uint8_t>((seed >> 16) & 0x0F);
  }
  // Adding 1 modulo 16 changes every dot in the block, 15 going to 0, so the changed rectangle is
  // exactly 5 x 3 dots at (10, 5).
  Image b = a;  // a block in the middle
  for (int y = 5; y < 8; ++y)
    for (int x = 10; x < 15; ++x) b.Row(y)[x] = static_cast<uint8_t>((b.Row(y)[x] + 1) & 0x0F);
  // Opposite corners, so the changed rectangle is the whole canvas although two dots differ.
  Image c = b;  // two dots far apart
  c.Row(0)[36] ^= 1;
  c.Row(20)[0] ^= 1;
  Image d = c;  // one whole line
  for (int x = 0; x < 37; ++x) d.Row(11)[x] = 15;
  // Flipping a bit changes the dot whatever it held. This gives a rectangle of one dot at (36,
  // 20), the lone dot in the last byte of a 4-bit line.
  Image e = d;  // the last dot only
  e.Row(20)[36] ^= 8;
  // 15 - v never equals v for a whole number, so no dot stays as it was.
  Image f = e;  // everything
  for (uint8_t& dot : f.pixels) dot = static_cast<uint8_t>(15 - dot);
  // b twice (merged), a 1 ms picture (kept in the APNG, lost in the GIF), a stretch longer
  // than an fcTL delay can hold.
  s.pictures = {a, b, b, c, d, e, f};
  s.durationsMs = {28, 28, 10, 10, 1, 70000, 2000};
  return s;
}

// Turns the durations into start times by a running sum, in microseconds as FrameTiming takes
// them. The sum after the last picture is the end of the show. The caller still has to finish the
// merger.
void Play(const Sequence& s, record::FrameTiming& timing) {
  uint64_t at = 0;
  for (size_t i = 0; i < s.pictures.size(); ++i) {
    timing.Add(s.pictures[i], at * 1000);
    at += s.durationsMs[i];
  }
  timing.End(at * 1000);
}

class EncoderFiles : public ::testing::Test {
 protected:
  // The files go into a folder made for the test, under the output folder the build names.
  void SetUp() override { folder_ = testing_support::MakeTempFolder(RECORD_TEST_OUT, "encoder"); }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  std::string folder_;
};

TEST_F(EncoderFiles, ApngHoldsExactDelaysChangedRectanglesAndReadsBackInPillow) {
  const Sequence s = MadeUpShow();
  const std::string path = Path("made-up.png");
  {
    files::OutputFile out;
    ASSERT_TRUE(out.Open(path)) << out.Error();
    record::ApngEncoder encoder(out, 37, 21, render::DefaultPalette());
    record::FrameMerger merger(encoder);
    // Units of 1 ms with a shortest delay of one unit, so the 1 ms picture keeps a frame of its
    // own.
    record::FrameTiming timing(merger, 1000, 1);
    Play(s, timing);
    // The file is committed only after the merger has finished, since the last frame and the
    // closing of the file are still to be written until then.
    merger.Finish();
    ASSERT_TRUE(out.Commit()) << out.Error();
  }
  // What must come out: b merged, e split at the 65 535 ms an fcTL delay holds.
  const std::vector<const Image*> pictures = {&s.pictures[0], &s.pictures[1], &s.pictures[3],
                                              &s.pictures[4], &s.pictures[5], &s.pictures[5],
                                              &s.pictures[6]};
  // The two b pictures last 28 + 10 = 38 ms as one frame. The 70 000 ms of e become 65 535 and
  // 4465, which is why e stands twice in the list above.
  const std::vector<uint16_t> delays = {28, 38, 10, 1, 65535, 70000 - 65535, 2000};

  record_test::ApngFile file;
  std::string problem;
  ASSERT_TRUE(record_test::ParseApng(testing_support::ReadFile(path), file, problem)) << problem;
  EXPECT_EQ(file.width, 37u);
  EXPECT_EQ(file.height, 21u);
  EXPECT_EQ(file.bitDepth, 4);
  EXPECT_EQ(file.colourType, 3);
  EXPECT_EQ(file.paletteSize, 16);
  EXPECT_EQ(file.palette, render::DefaultPalette());
  EXPECT_TRUE(file.animated);
  // In acTL, 0 plays means repeating without end.
  EXPECT_EQ(file.plays, 0u);
  EXPECT_TRUE(file.firstFrameIsImage);
  ASSERT_EQ(file.frames.size(), pictures.size());
  for (size_t i = 0; i < file.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const record_test::ApngFrame& f = file.frames[i];
    EXPECT_EQ(f.delayNum, delays[i]);
    EXPECT_EQ(f.delayDen, 1000);
    EXPECT_EQ(f.dispose, 0);  // none: the next frame draws over this one
    EXPECT_EQ(f.blend, 0);    // source: the rectangle is stored whole
    Rect expected{0, 0, 37, 21};
    if (i > 0) {
      expected = record::ChangedRect(*pictures[i - 1], *pictures[i]);
      // The second frame of e changes nothing, but a frame can't have an empty rectangle, so one
      // dot at the corner is expected in its place.
      if (expected.Empty()) expected = Rect{0, 0, 1, 1};
    }
    EXPECT_EQ((Rect{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.width),
                    static_cast<int>(f.height)}),
              expected);
  }

  // Skipping leaves the test here, after the checks on the file's structure have run without
  // Python.
  if (!record_test::PillowAvailable()) GTEST_SKIP() << "no Python with Pillow";
  const nlohmann::json read = record_test::ReadWithPillow(path);
  ASSERT_TRUE(read.is_object());
  EXPECT_EQ(read["format"], "PNG");
  EXPECT_TRUE(read["animated"].get<bool>());
  EXPECT_EQ(read["loop"], 0);
  ASSERT_EQ(read["n_frames"].get<size_t>(), pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const nlohmann::json& f = read["frames"][i];
    // With a denominator of 1000 the stored numerator is the duration in milliseconds.
    EXPECT_DOUBLE_EQ(f["duration"].get<double>(), delays[i]);
    // The hash is of the full picture in its palette colours. A wrong rectangle or a wrong dot in
    // an earlier frame would therefore show here as well, not just an error in this frame's own
    // data.
    const record_test::FrameHash h =
        record_test::HashIndices(pictures[i]->pixels, render::DefaultPalette());
    EXPECT_EQ(f["crc"].get<uint32_t>(), h.crc);
    EXPECT_EQ(f["adler"].get<uint32_t>(), h.adler);
  }
}

TEST_F(EncoderFiles, GifHoldsHundredthsOnARunningTotalAndReadsBackInGiflib) {
  const Sequence s = MadeUpShow();
  const std::string path = Path("made-up.gif");
  {
    files::OutputFile out;
    ASSERT_TRUE(out.Open(path)) << out.Error();
    record::GifEncoder encoder(out, 37, 21, render::DefaultPalette());
    record::FrameMerger merger(encoder);
    // Units of 10 ms with a shortest delay of two, so pictures are dropped here that the APNG
    // keeps.
    record::FrameTiming timing(merger, 10000, 2);
    Play(s, timing);
    merger.Finish();
    ASSERT_TRUE(out.Commit()) << out.Error();
  }
  // Boundaries at 0, 28, 56, 66, 76, 77, 70077 and 72077 ms go to 0, 3, 6, 7, 8, 8, 7008 and
  // 7208 hundredths; the second b merges, c (1 hundredth after b's boundary) takes b's
  // place there, and d (no time on the grid) gives way to e.
  const std::vector<const Image*> pictures = {&s.pictures[0], &s.pictures[1], &s.pictures[3],
                                              &s.pictures[5], &s.pictures[6]};
  // The b frame runs from 3 to 6 and c from 6 to 8, so the 10 ms of the second b go to c. From 8
  // to 7008 is e, whose 7000 hundredths fit one GIF delay, so unlike in the APNG it isn't split.
  const std::vector<int> delays = {3, 3, 2, 7000, 200};

  record_test::GifFile file;
  std::string problem;
  ASSERT_TRUE(record_test::ReadGif(path, file, problem)) << problem;
  EXPECT_EQ(file.width, 37);
  EXPECT_EQ(file.height, 21);
  EXPECT_EQ(file.colourCount, 16);
  EXPECT_EQ(file.colours, render::DefaultPalette());
  EXPECT_TRUE(file.loops);
  ASSERT_EQ(file.frames.size(), pictures.size());
  int total = 0;
  for (size_t i = 0; i < file.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const record_test::GifFrame& f = file.frames[i];
    EXPECT_EQ(f.delayCs, delays[i]);
    EXPECT_EQ(f.disposal, 1);  // leave in place
    // Every dot of a rectangle is stored with its colour, even one that didn't change, so none
    // relies on showing through.
    EXPECT_FALSE(f.transparent);
    const Rect expected =
        i == 0 ? Rect{0, 0, 37, 21} : record::ChangedRect(*pictures[i - 1], *pictures[i]);
    EXPECT_EQ((Rect{f.x, f.y, f.width, f.height}), expected);
    // The canvas is what the frames up to this one have built up together, so it must equal the
    // whole source picture.
    EXPECT_EQ(f.canvas, record_test::HashIndices(pictures[i]->pixels, render::DefaultPalette()));
    total += f.delayCs;
  }
  EXPECT_EQ(total, 7208);  // 72 077 ms to the nearest 10 ms
}

TEST_F(EncoderFiles, StillPngIsOnePlainPicture) {
  const Sequence s = MadeUpShow();
  const std::string path = Path("still.png");
  files::OutputFile out;
  ASSERT_TRUE(out.Open(path)) << out.Error();
  // A still picture has no timing, so it goes to the file without a merger or an encoder object.
  record::WriteStillPng(out, s.pictures[0], render::DefaultPalette());
  ASSERT_TRUE(out.Commit()) << out.Error();
  record_test::ApngFile file;
  std::string problem;
  ASSERT_TRUE(record_test::ParseApng(testing_support::ReadFile(path), file, problem)) << problem;
  EXPECT_FALSE(file.animated);
  // The list has to match exactly: no acTL or fcTL may slip in, and the picture data is one IDAT
  // chunk.
  EXPECT_EQ(file.chunkTypes, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
  if (!record_test::PillowAvailable()) GTEST_SKIP() << "no Python with Pillow";
  const nlohmann::json read = record_test::ReadWithPillow(path);
  ASSERT_EQ(read["n_frames"], 1);
  EXPECT_FALSE(read["animated"].get<bool>());
  const record_test::FrameHash h =
      record_test::HashIndices(s.pictures[0].pixels, render::DefaultPalette());
  EXPECT_EQ(read["frames"][0]["crc"].get<uint32_t>(), h.crc);
}

}  // namespace
