// glowbug-record on the whole run, against record_model's millisecond-by-millisecond account
// of what the screen showed: the frames, their delays and pictures, read back by Pillow,
// libpng and giflib.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/png/png_reader.h"
#include "render/palette.h"
#include "tests/record/apng_file.h"
#include "tests/record/frame_hash.h"
#include "tests/record/gif_file.h"
#include "tests/record/pillow_reader.h"
#include "tests/record/recorder_run.h"
#include "tests/support/monitor_rows.h"
#include "tests/support/trace_run.h"

namespace {

using record_test::Model;
using testing_support::ChildResult;

// ModelOf and Record run separate programs that know nothing of each other, so a test must give
// both the same options wherever these change timing or size.
class RecordRun : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::MakeTempFolder(RECORD_TEST_OUT, "run"); }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  Model ModelOf(const std::vector<std::string>& arguments) const {
    return record_test::RunModel(arguments, folder_);
  }
  void Record(const std::vector<std::string>& arguments) const {
    const ChildResult r = record_test::RunRecorder(arguments);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress bar when standard error is not a terminal
  }
  std::string folder_;
};

// The first frame as a plain PNG reader sees it (libpng reads only the default image) against
// the rasterizer's picture of the first wait.
void ExpectFirstFrameIsFirstWait(const std::string& path, const Model& model) {
  png::RgbImage first;
  std::string error;
  ASSERT_TRUE(png::ReadPngRgb(path, first, error)) << error;
  ASSERT_EQ(first.width, model.json["width"].get<int>());
  ASSERT_EQ(first.height, model.json["height"].get<int>());
  // The model's picture is palette indices, one byte a pixel, and the PNG is read as RGB, hence
  // three bytes for each.
  std::vector<uint8_t> expected(model.firstWait.size() * 3);
  render::ToRgb(model.firstWait.data(), model.firstWait.size(), render::DefaultPalette(),
                expected.data());
  ASSERT_EQ(first.rgb.size(), expected.size());
  size_t differ = 0;
  // Differences are counted so that a wrong picture gives one message and not up to 864000, the
  // colour bytes of a 720 by 400 frame.
  for (size_t i = 0; i < expected.size(); ++i) differ += first.rgb[i] != expected[i];
  EXPECT_EQ(differ, 0u) << "of " << expected.size() << " colour bytes";
}

TEST_F(RecordRun, ApngHasEveryFrameWithItsTrueDuration) {
  const Model model = ModelOf({});
  const std::string path = Path("run.png");
  // The model draws bare dots, 720 by 400 by default; the recorder's own default of 4:3 would give
  // 540 lines and no picture would match.
  Record({"--aspect", "dots", "-o", path});

  record_test::ApngFile file;
  std::string problem;
  ASSERT_TRUE(record_test::ParseApng(testing_support::ReadFile(path), file, problem)) << problem;
  const std::vector<uint64_t> bounds = model.Boundaries();
  // The boundaries are the frame starts plus the closing end, so n + 1 of them bound n frames:
  // 100, 128, 156 would mean two frames of 28 ms.
  const size_t count = bounds.size() - 1;
  ASSERT_EQ(file.frames.size(), count);
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(file.frames[i].delayDen, 1000) << "frame " << i;
    EXPECT_EQ(file.frames[i].delayNum, bounds[i + 1] - bounds[i]) << "frame " << i;
    total += file.frames[i].delayNum;
  }
  // Taken from the exit and first wait rather than from the boundaries, so frames that all agree
  // with the model still have to add up to the run plus its two closing seconds.
  const uint64_t runMs =
      model.json["exit_ms"].get<uint64_t>() - model.json["first_wait_ms"].get<uint64_t>();
  EXPECT_EQ(total, runMs + 2000);
  ExpectFirstFrameIsFirstWait(path, model);

  // GTEST_SKIP returns from the test, so the checks that need no Pillow stand above it.
  if (!record_test::PillowAvailable()) GTEST_SKIP() << "no Python with Pillow";
  const nlohmann::json read = record_test::ReadWithPillow(path);
  ASSERT_EQ(read["n_frames"].get<size_t>(), count);
  EXPECT_EQ(read["width"], model.json["width"]);
  // Every mismatch is counted, but wrong++ < 5 reports just the first five.
  size_t wrong = 0;
  for (size_t i = 0; i < count; ++i) {
    const nlohmann::json& got = read["frames"][i];
    const nlohmann::json& want = model.json["frames"][i];
    if (got["crc"] != want["crc"] || got["adler"] != want["adler"]) {
      if (wrong++ < 5) ADD_FAILURE() << "frame " << i << " at " << want["ms"] << " ms differs";
    }
    EXPECT_DOUBLE_EQ(got["duration"].get<double>(), static_cast<double>(bounds[i + 1] - bounds[i]));
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(RecordRun, GifKeepsTheTotalToTenMillisecondsAndShowsWhatWasOnTheScreen) {
  const Model model = ModelOf({});
  const std::string path = Path("run.gif");
  Record({"--aspect", "dots", "-o", path});

  record_test::GifFile file;
  std::string problem;
  ASSERT_TRUE(record_test::ReadGif(path, file, problem)) << problem;
  EXPECT_EQ(file.width, model.json["width"].get<int>());
  EXPECT_EQ(file.colours, render::DefaultPalette());
  EXPECT_TRUE(file.loops);
  // Compares indices, not colours: a GIF that reordered its palette could look the same and still
  // fail.
  EXPECT_EQ(file.firstCanvas, model.firstWait);

  const std::vector<uint64_t> bounds = model.Boundaries();
  const auto& frames = model.json["frames"];
  const uint64_t first = bounds.front();
  const uint64_t runMs = bounds.back() - first;
  uint64_t totalCs = 0;
  for (const auto& f : file.frames) totalCs += static_cast<uint64_t>(f.delayCs);
  // Rounded to the nearest hundredth once for the whole run: 12344 ms gives 1234 and 12345 ms
  // gives 1235. Rounding each frame by itself would let the errors pile up.
  EXPECT_EQ(totalCs, (runMs + 5) / 10);
  // The GIF may drop short pictures but has no reason to add any.
  ASSERT_LE(file.frames.size(), frames.size());

  // Each frame starts on the 10 ms grid and shows a picture the screen showed within the 20
  // ms after its start (a shorter one gives way to the picture after it).
  uint64_t at = first;
  for (size_t k = 0; k < file.frames.size(); ++k) {
    const record_test::GifFrame& f = file.frames[k];
    // Hundredths, so at least 20 ms; common viewers play delays of 0 or 1 much slower than
    // written.
    EXPECT_GE(f.delayCs, 2) << "frame " << k;
    // Disposal 1 leaves the frame standing for the next to draw over, which is how ReadGif builds
    // its canvases.
    EXPECT_EQ(f.disposal, 1) << "frame " << k;
    bool seen = false;
    for (size_t i = 0; i < frames.size() && !seen; ++i) {
      // Skips pictures that did not overlap the 20 ms from `at`. With at = 100, one standing from
      // 115 to 143 counts, but one that began at 120 or ended at 100 does not.
      if (bounds[i] >= at + 20 || bounds[i + 1] <= at) continue;
      seen = f.canvas.crc == frames[i]["crc"].get<uint32_t>() &&
             f.canvas.adler == frames[i]["adler"].get<uint32_t>();
    }
    EXPECT_TRUE(seen) << "frame " << k << " at " << at << " ms";
    if (k > 0) {
      EXPECT_FALSE(f.canvas == file.frames[k - 1].canvas) << "frame " << k << " repeats";
    }
    // Built up from the GIF's own delays, not the model's boundaries, so an error in one delay
    // shifts each later frame and can show up there.
    at += static_cast<uint64_t>(f.delayCs) * 10;
  }
  // A picture that stood for 30 ms or more cannot be lost.
  size_t kept = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (bounds[i + 1] - bounds[i] < 30) continue;
    bool found = false;
    for (const auto& f : file.frames)
      found = found || (f.canvas.crc == frames[i]["crc"].get<uint32_t>() &&
                        f.canvas.adler == frames[i]["adler"].get<uint32_t>());
    EXPECT_TRUE(found) << "the picture at " << bounds[i] << " ms is missing";
    ++kept;
  }
  // Without this the loop would pass with nothing checked if no picture lasted 30 ms.
  EXPECT_GT(kept, 0u);
}

TEST_F(RecordRun, TheDefaultKeyComesAfterOneFullBandCycle) {
  // Where the band starts, from a trace of its first frames.
  const testing_support::TraceRun start = testing_support::RunTrace({"--limit", "1000"});
  const auto waits = start.Of("wait");
  // The separate flag keeps a band that starts at 0 apart from no band at all.
  uint64_t bandMs = 0;
  bool band = false;
  for (const auto& w : waits) {
    if (w["ms"] == 28) {
      bandMs = w["t"].get<uint64_t>();
      band = true;
      break;
    }
  }
  if (!band) GTEST_SKIP() << "this build of the program has no band";
  // The same run with a key 400 frames of 28 ms after that.
  const testing_support::TraceRun run =
      testing_support::RunTrace({"--key", std::to_string(bandMs + 11200) + ":39"});
  ASSERT_EQ(run.Last()["ev"], "exit");
  size_t bandFrames = 0;
  for (const auto& w : run.Of("wait")) bandFrames += w["ms"] == 28;
  // Waits of 28 ms start at 0, 28 and so on up to 399 * 28 = 11172 after bandMs; the key at 11200
  // ends the band before a 401st.
  EXPECT_EQ(bandFrames, 400u);
  const uint64_t firstWait = run.Of("wait").front()["t"].get<uint64_t>();
  const uint64_t exitMs = run.Last()["t"].get<uint64_t>();

  const std::string path = Path("default.png");
  // No --key-at here: the recorder picks the moment itself, and its length must equal that of the
  // traced run whose key was set by hand.
  Record({"-o", path});
  record_test::ApngFile file;
  std::string problem;
  ASSERT_TRUE(record_test::ParseApng(testing_support::ReadFile(path), file, problem)) << problem;
  uint64_t total = 0;
  for (const auto& f : file.frames) total += f.delayNum;
  EXPECT_EQ(total, exitMs - firstWait + 2000);
}

TEST_F(RecordRun, CellWidthAndScaleSetTheSizeAndTheFirstFrame) {
  // A short band keeps the big pictures few.
  const Model model = ModelOf({"--key-at", "500", "--cells", "8", "--scale", "2"});
  const std::string path = Path("scaled.png");
  Record({"--key-at", "500", "--cells", "8", "--scale", "2", "--aspect", "dots", "-o", path});
  record_test::ApngFile file;
  std::string problem;
  ASSERT_TRUE(record_test::ParseApng(testing_support::ReadFile(path), file, problem)) << problem;
  // 80 columns * 8 dots * 2 = 1280, and 400 lines * 2 = 800.
  EXPECT_EQ(file.width, 1280u);
  EXPECT_EQ(file.height, 800u);
  EXPECT_EQ(file.frames.size(), model.json["frames"].size());
  ExpectFirstFrameIsFirstWait(path, model);
}

// A recording is for people: 4:3 by default, each line of the dots where the monitor's shape
// puts it, and the same frames as --aspect dots.
TEST_F(RecordRun, RecordingsTakeTheMonitorsShapeByDefault) {
  // 4:3 keeps the width and sets the height: 720 * 3 / 4 = 540, 640 * 3 / 4 = 480. Only the dots
  // case keeps 400 lines.
  struct Case {
    std::vector<std::string> options;
    const char* name;
    uint32_t width, height;
  } const cases[] = {{{}, "shape.png", 720, 540},
                     {{}, "shape.gif", 720, 540},
                     {{"--aspect", "4:3", "--cells", "8"}, "shape8.png", 640, 480},
                     {{"--aspect", "dots"}, "dots.png", 720, 400}};
  // Filled by the PNG cases alone, so 0 is shape.png, 1 is shape8.png and 2 is dots.png. The GIF
  // stays out because its 10 ms grid may drop short pictures.
  std::vector<size_t> frames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.options;
    for (const char* a : {"--key-at", "500", "-o"}) arguments.push_back(a);
    arguments.push_back(Path(c.name));
    Record(arguments);
    const std::string bytes = testing_support::ReadFile(Path(c.name));
    uint32_t width = 0, height = 0;
    if (std::string(c.name).ends_with(".gif")) {
      record_test::GifFile file;
      std::string problem;
      ASSERT_TRUE(record_test::ReadGif(Path(c.name), file, problem)) << problem;
      width = static_cast<uint32_t>(file.width);
      height = static_cast<uint32_t>(file.height);
      EXPECT_EQ(file.colourCount, 16);
    } else {
      record_test::ApngFile file;
      std::string problem;
      ASSERT_TRUE(record_test::ParseApng(bytes, file, problem)) << problem;
      width = file.width;
      height = file.height;
      frames.push_back(file.frames.size());
    }
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
  // Stretching the lines changes no frame boundary.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], frames[2]);
  EXPECT_EQ(frames[1], frames[2]);

  // The still of the band at 4:3 against the still of the same moment in dots.
  const Model model = ModelOf({});
  // Both stills take the same millisecond, so the blink phases agree and any difference comes from
  // the stretching.
  const std::string at = std::to_string(model.json["first_wait_ms"].get<uint64_t>() + 1000);
  Record({"--still", at, "-o", Path("still43.png")});
  Record({"--still", at, "--aspect", "dots", "-o", Path("stilldots.png")});
  png::RgbImage tall, dots;
  std::string error;
  ASSERT_TRUE(png::ReadPngRgb(Path("still43.png"), tall, error)) << error;
  ASSERT_TRUE(png::ReadPngRgb(Path("stilldots.png"), dots, error)) << error;
  ASSERT_EQ(tall.height, 540);
  ASSERT_EQ(dots.height, 400);
  testing_support::ExpectMonitorRows(dots, tall);
}

TEST_F(RecordRun, KeyAtMovesTheEndOfTheBand) {
  const Model model = ModelOf({"--key-at", "3000"});
  const std::string path = Path("key.png");
  Record({"--key-at", "3000", "--output", path});
  record_test::ApngFile file;
  std::string problem;
  ASSERT_TRUE(record_test::ParseApng(testing_support::ReadFile(path), file, problem)) << problem;
  uint64_t total = 0;
  for (const auto& f : file.frames) total += f.delayNum;
  const std::vector<uint64_t> bounds = model.Boundaries();
  EXPECT_EQ(total, bounds.back() - bounds.front());
  EXPECT_EQ(file.frames.size(), bounds.size() - 1);
}

TEST_F(RecordRun, TwoRunsWriteTheSameBytes) {
  for (const char* name : {"again.png", "again.gif"}) {
    SCOPED_TRACE(name);
    Record({"-o", Path(std::string("1-") + name)});
    // The two files differ in name and in how the option is spelled, so neither may leak into the
    // bytes.
    Record({"--output=" + Path(std::string("2-") + name)});
    const std::string a = testing_support::ReadFile(Path(std::string("1-") + name));
    // Two empty results would compare equal, so this comes first.
    EXPECT_FALSE(a.empty());
    // EXPECT_TRUE on == and not EXPECT_EQ, which would print both binary files on a failure.
    EXPECT_TRUE(a == testing_support::ReadFile(Path(std::string("2-") + name)));
  }
}

TEST_F(RecordRun, StillIsThePictureOfThatMoment) {
  const Model model = ModelOf({});
  const std::string first = std::to_string(model.json["first_wait_ms"].get<uint64_t>());
  const std::string path = Path("still.png");
  // At the first wait the still and the model's kept picture show the same moment, so the helper
  // used for animations serves here too.
  Record({"--still", first, "--aspect", "dots", "-o", path});
  record_test::ApngFile file;
  std::string problem;
  ASSERT_TRUE(record_test::ParseApng(testing_support::ReadFile(path), file, problem)) << problem;
  EXPECT_FALSE(file.animated);
  ExpectFirstFrameIsFirstWait(path, model);
}

}  // namespace
