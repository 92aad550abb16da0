// glowbug-window run on the X display of $DISPLAY, as a user would run it: its window read
// back pixel for pixel and held against the rasterizer's picture of the model's state at the
// moment it was presented (which the host's test hook, GLOWBUG_WINDOW_DUMP, writes down),
// keys sent with xdotool, and the exit codes of the ways it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/window/test_hooks/frame_dump.h"
#include "render/palette.h"
#include "render/picture_scale.h"
#include "render/rasterizer.h"
#include "tests/window/window_process.h"
#include "tests/window/x_window.h"

namespace window_test {
namespace {

using namespace std::chrono_literals;
using window::FrameDump;

// A key held a tenth of a second, as a finger holds it: the band samples the port once a
// frame, and a key released within the same 28 ms leaves only its break code there.
void Keys(uint32_t window, const std::string& key) {
  ASSERT_TRUE(PressKey(window, key)) << "xdotool cannot press " << key;
}

class WindowRun : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != 0)
      windowManager_ = new WindowManager;
  }
  static void TearDownTestSuite() {
    delete windowManager_;
    windowManager_ = nullptr;
  }
  static WindowManager* windowManager_;

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == 0)
      GTEST_SKIP() << "no X display: DISPLAY is not set (the test script starts Xvfb for these)";
    ASSERT_TRUE(x_.Open()) << "cannot open the X display " << std::getenv("DISPLAY");
    dir_ = MakeScratchFolder("glowbug-window-test");
    ASSERT_FALSE(dir_.empty());
    dumpPath_ = dir_ + "/frame";
    stderrPath_ = dir_ + "/stderr";
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::remove(dumpPath_.c_str());
    std::remove((dumpPath_ + ".part").c_str());
    std::remove(stderrPath_.c_str());
    rmdir(dir_.c_str());
  }

  // With `renderDriver` unset the host chooses how to draw, as it does for a user.
  Child StartWindow(const std::optional<std::string>& renderDriver = std::nullopt,
                    const std::vector<std::string>& arguments = {}) {
    // The dump of a window started before would pass for this one's until its first present:
    // on a busy machine a test would close a window that is gone (BadWindow from xdotool).
    std::remove(dumpPath_.c_str());
    return Child(GLOWBUG_WINDOW_PATH,
                 {{window::FrameDumpVariable, dumpPath_}, {"SDL_RENDER_DRIVER", renderDriver}},
                 stderrPath_, arguments, [this] { return access(dumpPath_.c_str(), F_OK) == 0; });
  }

  // The newest presented dump that satisfies `want`, waiting up to `timeout` for one.
  bool AwaitDump(FrameDump& dump, const std::function<bool(const FrameDump&)>& want,
                 std::chrono::milliseconds timeout = 15s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      if (window::ReadFrameDump(dumpPath_, dump) && dump.presented && want(dump)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // Whether the program is in its show, waiting for a key: still running a second after its
  // first picture (its steps before the band and after the wipe take no time at all).
  bool InTheShow(FrameDump& dump) {
    if (!AwaitDump(dump, [](const FrameDump&) { return true; })) {
      ADD_FAILURE() << "no picture: " << ReadText(stderrPath_);
      return false;
    }
    std::this_thread::sleep_for(1s);
    return AwaitDump(dump, [](const FrameDump&) { return true; }) && dump.running;
  }

  // A screenshot that no present overlapped, with the dump of the picture it shows.
  bool CaptureSteady(FrameDump& dump, Screenshot& shot,
                     const std::function<bool(const FrameDump&)>& want) {
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < until) {
      if (!AwaitDump(dump, want)) {
        std::printf("last picture: %dx%d drawn, window %dx%d, full screen %d\n", dump.outputWidth,
                    dump.outputHeight, shot.width, shot.height, dump.fullscreen);
        return false;
      }
      // SDL draws for a new size before the window manager has carried it out.
      if (!x_.Capture(dump.windowId, shot) || shot.width != dump.outputWidth ||
          shot.height != dump.outputHeight) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      FrameDump after;
      if (window::ReadFrameDump(dumpPath_, after) && after.presented &&
          after.sequence == dump.sequence)
        return true;
    }
    std::printf("no steady picture: %dx%d drawn, window %dx%d, full screen %d\n", dump.outputWidth,
                dump.outputHeight, shot.width, shot.height, dump.fullscreen);
    return false;
  }

  XDisplay x_;
  std::string dir_, dumpPath_, stderrPath_;
};

WindowManager* WindowRun::windowManager_ = nullptr;

// What the window must show for a dump: the rasterizer's picture of the model's state at the
// dump's moment, placed and scaled as the known scaling puts it, black around it.
std::vector<uint32_t> ExpectedWindow(const FrameDump& d) {
  render::TextScreen screen;
  screen.cells = d.cells.data();
  screen.font = render::Glyphs{d.glyphs.data(), 32};
  screen.cursor =
      render::Cursor{d.cursorRow, d.cursorColumn, d.cursorStart, d.cursorEnd, d.cursorHidden != 0};
  screen.phases = render::PhasesAt(d.timeUs);
  screen.blink = d.blink != 0;
  screen.cellWidth = d.cellWidth;
  const int dots = 80 * d.cellWidth;
  std::vector<uint8_t> indices(static_cast<size_t>(dots) * 400);
  render::Rasterize(screen, indices.data(), dots);
  render::Palette palette;
  for (size_t i = 0; i < 16; ++i)
    palette[i] = render::Rgb{d.colours[3 * i], d.colours[3 * i + 1], d.colours[3 * i + 2]};

  const render::PictureRect r = render::FitPicture(d.outputWidth, d.outputHeight);
  std::vector<uint32_t> out(static_cast<size_t>(d.outputWidth) * d.outputHeight, 0);
  for (int y = r.y; y < r.y + r.h; ++y) {
    const int line = render::SourceIndex(y - r.y, 400, r.h);
    for (int x = r.x; x < r.x + r.w; ++x) {
      const int dot = render::SourceIndex(x - r.x, dots, r.w);
      const render::Rgb c = palette[indices[static_cast<size_t>(line * dots + dot)]];
      out[static_cast<size_t>(y) * d.outputWidth + x] =
          (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
  }
  return out;
}

void ExpectWindowShows(const Screenshot& shot, const FrameDump& dump) {
  ASSERT_EQ(shot.width, dump.outputWidth);
  ASSERT_EQ(shot.height, dump.outputHeight);
  const std::vector<uint32_t> expected = ExpectedWindow(dump);
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (shot.rgb[i] != expected[i]) {
      if (wrong++ == 0) first = i;
    }
  }
  EXPECT_EQ(wrong, 0u) << "pixels differ, the first at (" << first % shot.width << ", "
                       << first / shot.width << "): " << std::hex << shot.rgb[first]
                       << " instead of " << expected[first];
}

int LitPixels(const Screenshot& shot) {
  int lit = 0;
  for (const uint32_t p : shot.rgb) lit += p != 0;
  return lit;
}

// The two ways the picture reaches the window: the host's own choice (on a display without a
// GPU, the window's shared-memory image), and SDL's software renderer named in
// SDL_RENDER_DRIVER, which takes the streaming texture that a GPU renderer takes.
struct DrawingPath {
  const char* name;
  std::optional<std::string> renderDriver;
};

void PrintTo(const DrawingPath& path, std::ostream* out) {
  *out << path.name;
}

class WindowPictures : public WindowRun, public testing::WithParamInterface<DrawingPath> {};

TEST_P(WindowPictures, ShowWhatTheRasterizerDrawsAtEveryStepAndEndOnAKeyWithTheProgramsCode) {
  Child child = StartWindow(GetParam().renderDriver);
  ASSERT_TRUE(child.Started()) << child.error();
  FrameDump dump;
  Screenshot shot;

  // A moment of the run: during the show while it lasts.
  const bool show = InTheShow(dump);
  ASSERT_TRUE(CaptureSteady(dump, shot, [](const FrameDump&) { return true; }))
      << ReadText(stderrPath_);
  ASSERT_NE(dump.windowId, 0u);
  if (GetParam().renderDriver) {
    EXPECT_EQ(dump.throughTexture, 1);
  }
  const uint32_t window = dump.windowId;
  ExpectWindowShows(shot, dump);
  if (show) {
    // Any key ends the band; the wipe follows, then the credits.
    Keys(window, "space");
  }

  // The end: the credits stay, with the cursor shown at row 5 and blinking.
  ASSERT_TRUE(CaptureSteady(dump, shot, [](const FrameDump& d) { return !d.running; }));
  ExpectWindowShows(shot, dump);
  EXPECT_EQ(dump.exitCode, 0);
  EXPECT_EQ(dump.cursorRow, 5);
  EXPECT_EQ(dump.cursorColumn, 0);
  EXPECT_FALSE(dump.cursorHidden);
  const bool cursorPhase = render::PhasesAt(dump.timeUs).cursor;
  const Screenshot first = shot;
  ASSERT_TRUE(CaptureSteady(dump, shot, [&](const FrameDump& d) {
    return !d.running && render::PhasesAt(d.timeUs).cursor != cursorPhase;
  })) << "the cursor does not blink";
  ExpectWindowShows(shot, dump);
  // The cursor's bar is there in one phase and gone in the other.
  const Screenshot& cursorOn = cursorPhase ? first : shot;
  const Screenshot& cursorOff = cursorPhase ? shot : first;
  EXPECT_GT(LitPixels(cursorOn), LitPixels(cursorOff));

  // A window smaller than one step: the largest 4:3 picture, letterboxed.
  ASSERT_EQ(RunTool({"xdotool", "windowsize", "--sync", std::to_string(window), "500", "300"}), 0);
  ASSERT_TRUE(CaptureSteady(dump, shot, [](const FrameDump& d) {
    return d.outputWidth == 500 && d.outputHeight == 300;
  }));
  ExpectWindowShows(shot, dump);

  // F11 and Alt+Enter are the host's: full screen and back, and the run goes on.
  Keys(window, "F11");
  ASSERT_TRUE(x_.HasWindowManager()) << "no window manager to carry out full screen (openbox)";
  ASSERT_TRUE(CaptureSteady(dump, shot, [&](const FrameDump& d) {
    return d.fullscreen == 1 && d.outputWidth == x_.ScreenWidth() &&
           d.outputHeight == x_.ScreenHeight();
  })) << "F11 does not make the window full screen";
  ExpectWindowShows(shot, dump);
  Keys(window, "alt+Return");
  ASSERT_TRUE(CaptureSteady(dump, shot, [&](const FrameDump& d) {
    return d.fullscreen == 0 && d.outputWidth < x_.ScreenWidth();
  })) << "Alt+Enter does not leave full screen";
  ExpectWindowShows(shot, dump);
  EXPECT_EQ(child.Wait(300ms), std::nullopt) << "the host's keys ended the run";

  Keys(window, "space");
  EXPECT_EQ(child.Wait(5s), std::optional<int>(0)) << ReadText(stderrPath_);
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowPictures,
                         testing::Values(DrawingPath{"HostsChoice", std::nullopt},
                                         DrawingPath{"StreamingTexture", "software"}),
                         [](const testing::TestParamInfo<DrawingPath>& path) {
                           return std::string(path.param.name);
                         });

TEST_F(WindowRun, ClosingTheWindowDuringTheShowEndsAtOnceWith130) {
  Child child = StartWindow();
  ASSERT_TRUE(child.Started()) << child.error();
  FrameDump dump;
  if (!InTheShow(dump)) GTEST_SKIP() << "the program ends at once: it has no show to close yet";
  x_.RequestClose(dump.windowId);
  EXPECT_EQ(child.Wait(2s), std::optional<int>(130)) << ReadText(stderrPath_);
}

TEST_F(WindowRun, ClosingTheWindowAtTheEndEndsWithTheProgramsCode) {
  Child child = StartWindow();
  ASSERT_TRUE(child.Started()) << child.error();
  FrameDump dump;
  if (InTheShow(dump)) Keys(dump.windowId, "Escape");
  ASSERT_TRUE(AwaitDump(
      dump, [](const FrameDump& d) { return !d.running; }, 30s));
  // Only modifiers at the prompt: the window stays.
  Keys(dump.windowId, "shift");
  EXPECT_EQ(child.Wait(300ms), std::nullopt)
      << "Shift alone ended the run" << ReadText(stderrPath_);
  x_.RequestClose(dump.windowId);
  EXPECT_EQ(child.Wait(2s), std::optional<int>(0)) << ReadText(stderrPath_);
}

// Another client may destroy the window outright (xdotool windowclose, XDestroyWindow) rather
// than ask for a close; the run ends as a close would, without the X error that Xlib's
// default handler would make exit code 1.
TEST_F(WindowRun, AWindowDestroyedByAnotherClientEndsAsAClose) {
  struct Case {
    const char* when;
    std::optional<std::string> renderDriver;
    bool atTheEnd;
    int code;
  } const cases[] = {{"during the show", std::nullopt, false, 130},
                     {"during the show, drawn through a texture", "software", false, 130},
                     {"at the prompt after the program", std::nullopt, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Child child = StartWindow(c.renderDriver);
    ASSERT_TRUE(child.Started()) << child.error();
    FrameDump dump;
    const bool inTheShow = InTheShow(dump);
    if (!inTheShow && !c.atTheEnd) continue;  // the program ends at once: no show to end
    if (c.atTheEnd) {
      if (inTheShow) Keys(dump.windowId, "Escape");
      ASSERT_TRUE(AwaitDump(
          dump, [](const FrameDump& d) { return !d.running; }, 30s));
    }
    ASSERT_EQ(RunTool({"xdotool", "windowclose", std::to_string(dump.windowId)}), 0);
    EXPECT_EQ(child.Wait(3s), std::optional<int>(c.code)) << ReadText(stderrPath_);
    EXPECT_EQ(ReadText(stderrPath_), "");
  }
}

// F11 is the host's: the program never sees it, so it does not end the band as a key would.
TEST_F(WindowRun, F11DuringTheShowTogglesFullScreenAndTheShowGoesOn) {
  Child child = StartWindow();
  ASSERT_TRUE(child.Started()) << child.error();
  FrameDump dump;
  if (!InTheShow(dump)) GTEST_SKIP() << "the program ends at once: it has no show yet";
  const uint32_t window = dump.windowId;
  for (const uint8_t fullscreen : {1, 0}) {
    Keys(window, "F11");
    EXPECT_TRUE(AwaitDump(dump, [&](const FrameDump& d) { return d.fullscreen == fullscreen; }))
        << "F11 did not toggle full screen";
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(AwaitDump(dump, [](const FrameDump&) { return true; }));
    EXPECT_TRUE(dump.running) << "F11 reached the program and ended the band";
  }
  x_.RequestClose(window);
  EXPECT_EQ(child.Wait(2s), std::optional<int>(130)) << ReadText(stderrPath_);
}

// The launch key, still down as the window opens: the band takes the byte the port holds at
// its start for that key and waits for another key to go down.
TEST_F(WindowRun, KeysHeldAsTheWindowOpensEndNothingUntilAnotherGoesDown) {
  for (const char* held : {"ctrl", "Return"}) {
    SCOPED_TRACE(held);
    ASSERT_EQ(RunTool({"xdotool", "keydown", held}), 0);
    struct Release {
      const char* key;
      ~Release() { RunTool({"xdotool", "keyup", key}); }
    } release{held};
    Child child = StartWindow();
    ASSERT_TRUE(child.Started()) << child.error();
    FrameDump dump;
    if (!InTheShow(dump)) GTEST_SKIP() << "the program ends at once: it has no show yet";
    ASSERT_EQ(RunTool({"xdotool", "keyup", held}), 0);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(AwaitDump(dump, [](const FrameDump&) { return true; }));
    EXPECT_TRUE(dump.running) << held << ", held and let go, ended the show";
    Keys(dump.windowId, "space");
    EXPECT_TRUE(AwaitDump(
        dump, [](const FrameDump& d) { return !d.running; }, 20s))
        << "a key after it does not end the show";
    Keys(dump.windowId, "space");
    EXPECT_EQ(child.Wait(5s), std::optional<int>(0)) << ReadText(stderrPath_);
  }
}

// A key that goes down and comes up within one frame, as xdotool, a remote desktop or a
// script sends it, still ends the band: the window holds the release two frames.
// A show with its own palette, iCE colours and 8-dot cells: the window shows the VGA's look
// of the moment, 640 dots a line in the logo's colours during the show, the default colours
// at 720 for the credits.
TEST_F(WindowRun, AShowsOwnLookIsWhatTheRasterizerDraws) {
  // An XBIN of 80x25 cells of every attribute with a palette: "XBIN", 1Ah, the width, the
  // height, the font height, the flags (bit 0: a palette), the 48 bytes, the cells.
  std::string xbin = std::string("XBIN\x1a") + '\x50' + '\0' + '\x19' + '\0' + '\x10' + '\x01';
  for (int i = 0; i < 48; ++i) xbin += static_cast<char>((i * 23) % 64);
  for (int cell = 0; cell < 2000; ++cell) {
    xbin += static_cast<char>(0xDC);
    xbin += static_cast<char>(cell * 37 % 256);
  }
  const std::string logo = dir_ + "/look.xb";
  {
    std::FILE* file = std::fopen(logo.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(xbin.data(), 1, xbin.size(), file);
    std::fclose(file);
  }
  Child child = StartWindow(std::nullopt, {"--logo", logo, "--ice", "--cells", "8"});
  ASSERT_TRUE(child.Started()) << child.error();
  FrameDump dump;
  Screenshot shot;
  ASSERT_TRUE(InTheShow(dump)) << ReadText(stderrPath_);
  ASSERT_TRUE(CaptureSteady(dump, shot, [](const FrameDump& d) { return d.running != 0; }))
      << ReadText(stderrPath_);
  EXPECT_EQ(dump.cellWidth, 8);
  EXPECT_EQ(dump.blink, 0);
  EXPECT_NE(dump.colours[3], 0x00);  // colour 1 is the logo's (17h, 28h, 3Fh), not blue
  ExpectWindowShows(shot, dump);
  Keys(dump.windowId, "space");
  ASSERT_TRUE(CaptureSteady(dump, shot, [](const FrameDump& d) { return !d.running; }));
  EXPECT_EQ(dump.cellWidth, 9);
  EXPECT_EQ(dump.blink, 1);
  ExpectWindowShows(shot, dump);
  // The credits stay until a key.
  Keys(dump.windowId, "space");
  EXPECT_EQ(child.Wait(5s), std::optional<int>(0)) << ReadText(stderrPath_);
  std::remove(logo.c_str());
}

TEST_F(WindowRun, AQuickTapEndsTheBand) {
  for (const char* key : {"space", "Return"}) {
    SCOPED_TRACE(key);
    Child child = StartWindow();
    ASSERT_TRUE(child.Started()) << child.error();
    FrameDump dump;
    if (!InTheShow(dump)) GTEST_SKIP() << "the program ends at once: it has no show yet";
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", std::to_string(dump.windowId)}), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "--delay", "0", key}), 0);
    EXPECT_TRUE(AwaitDump(
        dump, [](const FrameDump& d) { return !d.running; }, 20s))
        << "a tap did not end the show";
    Keys(dump.windowId, "space");
    EXPECT_EQ(child.Wait(5s), std::optional<int>(0)) << ReadText(stderrPath_);
  }
}

struct NoDisplayCase {
  const char* name;
  EnvironmentChanges environment;
};

TEST(WindowWithoutDisplay, SaysItCannotOpenAWindowWithSdlsReasonAndEndsWith1) {
  const std::optional<std::string> unset;
  const NoDisplayCase cases[] = {
      // SDL would fall back on its drivers that draw into memory; there is no window there.
      {"whatever SDL finds",
       {{"DISPLAY", unset}, {"WAYLAND_DISPLAY", unset}, {"SDL_VIDEODRIVER", unset}}},
      {"X11 named", {{"DISPLAY", unset}, {"SDL_VIDEODRIVER", "x11"}}},
  };
  const std::string dir = MakeScratchFolder("glowbug-window-test");
  ASSERT_FALSE(dir.empty());
  const std::string stderrPath = dir + "/stderr";
  for (const NoDisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Child child(GLOWBUG_WINDOW_PATH, c.environment, stderrPath);
    ASSERT_TRUE(child.Started()) << child.error();
    const std::optional<int> code = child.Wait(10s);
    EXPECT_EQ(code, std::optional<int>(1));
    const std::string err = ReadText(stderrPath);
    const std::string prefix = "glowbug-window: cannot open a window: ";
    const size_t at = err.find(prefix);
    ASSERT_NE(at, std::string::npos) << err;
    const std::string reason = err.substr(at + prefix.size());
    EXPECT_GT(reason.size(), 1u) << "no reason given";
    if (std::string(c.name) == "X11 named") {
      EXPECT_NE(reason.find("x11"), std::string::npos) << reason;
    }
  }
  std::remove(stderrPath.c_str());
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace window_test
