// glowbug in real terminals on the X display in $DISPLAY: kitty (software OpenGL) and
// xterm -ti vt340. Screenshots during the logo, the band and the wipe are read back at the
// placement's scale and compared with the rasterizer's pictures of the model's run; after the
// end, and after the other ways out, nothing of the picture is left. Plain xterm draws text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "render/palette.h"
#include "tests/support/display_refusal.h"
#include "tests/terminal/model_pictures.h"
#include "tests/window/window_process.h"
#include "tests/window/x_window.h"

namespace {

using namespace std::chrono_literals;
using window_test::Screenshot;
using window_test::XDisplay;

constexpr int W = 720, H = 400;

uint64_t Hash(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Every text row (16 lines of 720 dots) the model's pictures show, during one band cycle and
// the wipe, with the rows of the screen it was seen at.
struct ModelRow {
  std::vector<uint8_t> dots;
  uint32_t positions = 0;  // bit r: seen as screen row r
};

struct ModelSet {
  std::vector<ModelRow> rows;
  bool ok = false;
};

const ModelSet& Model() {
  static const ModelSet set = [] {
    ModelSet s;
    std::unordered_map<uint64_t, size_t> index;
    s.ok = terminal_fixtures::ForEachModelPicture(
        24000, 120000, [&](uint64_t, uint32_t, const uint8_t* p) {
          for (int r = 0; r < 25; ++r) {
            const uint8_t* row = p + r * 16 * W;
            const auto [at, added] = index.try_emplace(Hash(row, 16 * W), s.rows.size());
            if (added) s.rows.push_back(ModelRow{std::vector<uint8_t>(row, row + 16 * W), 0});
            s.rows[at->second].positions |= 1u << r;
          }
        });
    return s;
  }();
  return set;
}

// Where glowbug said it put the picture: "... 90x32 cells at column 18, row 5, 720x544
// pixels".
struct Placement {
  int column = 0, row = 0, width = 0, height = 0;
  std::string output;
};

std::optional<Placement> ParseReport(const std::string& report) {
  const size_t at = report.find("chosen: ");
  if (at == std::string::npos) return std::nullopt;
  Placement p;
  char name[16] = {};
  int columns = 0, rows = 0;
  if (std::sscanf(report.c_str() + at, "chosen: %15s", name) != 1) return std::nullopt;
  p.output = name;
  const size_t cells = report.find(" cells at column ", at);
  if (cells != std::string::npos) {
    const size_t start = report.rfind(", ", cells);
    std::sscanf(report.c_str() + start, ", %dx%d cells at column %d, row %d, %dx%d", &columns,
                &rows, &p.column, &p.row, &p.width, &p.height);
    // Counted from 1 there.
    --p.column;
    --p.row;
  }
  return p;
}

// The mapped window of `pid`: a toolkit may make hidden ones of its own beside it.
uint32_t VisibleWindowOf(pid_t pid) {
  const std::string command =
      "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return 0;
  unsigned long window = 0;
  if (std::fscanf(out, "%lu", &window) != 1) window = 0;
  pclose(out);
  return static_cast<uint32_t>(window);
}

// A terminal with a shell in it that starts glowbug, writes its process id to a file, and on
// glowbug's end prints a prompt and waits, so that the screen after the end can be seen.
class TerminalRun {
 public:
  TerminalRun(std::vector<std::string> terminal, const std::string& glowbugArgs, bool prompt)
      : folder_(window_test::MakeScratchFolder("glowbug-graphics")) {
    // glowbug opens the terminal itself (/dev/tty), so it runs in the background of the shell
    // as well as in its foreground, and its process id is known.
    // A fault on purpose leaves no core file.
    const std::string script = "ulimit -c 0; " + std::string(GLOWBUG_PATH) + " " + glowbugArgs +
                               " --verbose 2>" + folder_ + "/report & echo $! > " + folder_ +
                               "/pid; wait $!; echo $? > " + folder_ + "/code" +
                               (prompt ? "; printf '$ '; sleep 120" : "");
    terminal.insert(terminal.end(), {"sh", "-c", script});
    terminal_ = std::move(terminal);
    Launch();
  }
  // Starts the terminal with the shell in it.
  void Launch() {
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (std::string& a : terminal_) argv.push_back(a.data());
      argv.push_back(nullptr);
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      unsetenv("TMUX");
      unsetenv("STY");
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      // What the terminal logs: kitty says so there when a question is one it cannot parse.
      const int log = open((folder_ + "/terminal-log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(log >= 0 ? log : null, 2);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }

  ~TerminalRun() {
    if (shell_ > 0) kill(shell_, SIGCONT);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The window and the shell that became glowbug, once both are there. A terminal the display
  // refused is started again.
  bool Started() {
    const auto retryUntil = std::chrono::steady_clock::now() + testing_support::DisplayRetryLimit;
    for (int i = 0; i < 150 && (window_ == 0 || shell_ <= 0); ++i) {
      std::this_thread::sleep_for(100ms);
      if (window_ == 0 && pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        if (!testing_support::DisplayRefused(TerminalLog()) ||
            std::chrono::steady_clock::now() >= retryUntil)
          return false;
        std::this_thread::sleep_for(testing_support::DisplayRetryPause);
        Launch();
        i = 0;
        continue;
      }
      if (window_ == 0) window_ = VisibleWindowOf(pid_);
      if (shell_ <= 0) shell_ = std::atoi(window_test::ReadText(folder_ + "/pid").c_str());
    }
    return window_ != 0 && shell_ > 0;
  }
  uint32_t window() const { return window_; }
  pid_t glowbug() const { return shell_; }
  std::string Report() const { return window_test::ReadText(folder_ + "/report"); }
  std::string TerminalLog() const { return window_test::ReadText(folder_ + "/terminal-log"); }
  // glowbug's exit code once it has ended.
  std::optional<int> WaitEnd(std::chrono::milliseconds timeout) {
    for (auto t = 0ms; t < timeout; t += 100ms) {
      const std::string code = window_test::ReadText(folder_ + "/code");
      if (!code.empty()) return std::atoi(code.c_str());
      std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
  }
  // The window as glowbug left it at a moment: glowbug held still while the terminal draws.
  bool Frozen(Screenshot& shot) {
    kill(shell_, SIGSTOP);
    std::this_thread::sleep_for(700ms);
    const bool ok = x_.Capture(window_, shot);
    kill(shell_, SIGCONT);
    return ok;
  }
  bool Capture(Screenshot& shot) { return x_.Capture(window_, shot); }

 private:
  XDisplay x_;
  std::vector<std::string> terminal_;  // the terminal's command line, the shell's at its end
  std::string folder_;
  pid_t pid_ = -1;
  pid_t shell_ = -1;
  uint32_t window_ = 0;
};

// The screenshot read back at the placement's scale: the dot nearest the middle of each
// picture dot's rectangle, `border` pixels in from the window's edge.
std::vector<render::Rgb> ReadBack(const Screenshot& shot, const Placement& p, int cellWidth,
                                  int cellHeight, int dx, int dy) {
  std::vector<render::Rgb> dots(W * H, render::Rgb{1, 2, 3});
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int sx = dx + p.column * cellWidth + (2 * x + 1) * p.width / (2 * W);
      const int sy = dy + p.row * cellHeight + (2 * y + 1) * p.height / (2 * H);
      if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
      const uint32_t v = shot.rgb[static_cast<size_t>(sy) * shot.width + sx];
      dots[y * W + x] = render::Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                    static_cast<uint8_t>(v)};
    }
  return dots;
}

// The palette indices of `dots`, each the VGA colour within `tolerance` a channel; -1 none.
std::vector<uint8_t> Indices(const std::vector<render::Rgb>& dots, int tolerance, int& unknown) {
  const render::Palette& pal = render::DefaultPalette();
  std::vector<uint8_t> out(dots.size(), 0xFF);
  unknown = 0;
  for (size_t i = 0; i < dots.size(); ++i) {
    for (int c = 0; c < 16; ++c)
      if (std::abs(dots[i].r - pal[c].r) <= tolerance &&
          std::abs(dots[i].g - pal[c].g) <= tolerance &&
          std::abs(dots[i].b - pal[c].b) <= tolerance) {
        out[i] = static_cast<uint8_t>(c);
        break;
      }
    unknown += out[i] == 0xFF;
  }
  return out;
}

struct Terminal {
  const char* name;
  std::vector<std::string> argv;
  const char* output;  // what auto must choose
  int cellWidth, cellHeight;
  int tolerance;  // sixel's percentages: 85 and 170 come back one step off
  // The terminal's own border around its cells; kitty's GPU places a scaled picture up to a
  // pixel or two off its cells' edge.
  int maxBorder;
  // kitty scales on the GPU: now and then a screen pixel shows the picture's dot beside or
  // below the one under its middle.
  bool slip;
  const char* resized;  // the output after the window shrinks to 81x26 cells
};

// Whether a read-back row shows `model`: dot for dot, or where the terminal's scaling slips
// by a screen pixel (`slip`), each dot one of the model's at most one dot away across or down
// (within the row; the row's first and last lines may slip to its neighbours, which the
// lines beside them stand for).
bool RowShows(const uint8_t* read, const std::vector<uint8_t>& model, bool slip) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t v = read[y * W + x];
      if (v == model[y * W + x]) continue;
      if (!slip) return false;
      bool near = y == 0 || y == 15;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int yy = y + dy, xx = x + dx;
          near = yy >= 0 && yy < 16 && xx >= 0 && xx < W && v == model[yy * W + xx];
        }
      if (!near) return false;
    }
  return true;
}

// The read-back (at the best of the small offsets a terminal's border adds) row by row against
// the model's rows: each at the screen row where the model showed it, or, for the wipe, which
// moves rows down, anywhere.
bool MatchesModel(const Screenshot& shot, const Placement& p, const Terminal& t, bool anyRow,
                  std::string& why) {
  const ModelSet& m = Model();
  int best = -1;
  for (int dy = 0; dy <= t.maxBorder; ++dy)
    for (int dx = 0; dx <= t.maxBorder; ++dx) {
      int unknown = 0;
      const std::vector<uint8_t> idx =
          Indices(ReadBack(shot, p, t.cellWidth, t.cellHeight, dx, dy), t.tolerance, unknown);
      if (unknown > 0) continue;
      int shown = 0;
      for (int r = 0; r < 25; ++r) {
        bool found = false;
        for (const ModelRow& row : m.rows) {
          if (!anyRow && (row.positions & (1u << r)) == 0) continue;
          if (RowShows(idx.data() + r * 16 * W, row.dots, t.slip)) {
            found = true;
            break;
          }
        }
        shown += found;
      }
      if (shown == 25) return true;
      best = std::max(best, shown);
    }
  why = best < 0 ? "dots of no VGA colour at every offset"
                 : std::to_string(best) + " of 25 rows are the model's at best";
  return false;
}

// Nothing but the terminal's background below the credits' five rows, or the black of the
// PC's 80x25 cells the text output paints: no picture left.
bool NoPictureBelowCredits(const Screenshot& shot, int cellHeight, int& stray) {
  const uint32_t background = shot.rgb[static_cast<size_t>(shot.height - 3) * shot.width + 3];
  stray = 0;
  for (int y = 7 * cellHeight; y < shot.height - 2; ++y)
    for (int x = 0; x < shot.width; ++x)
      stray += shot.rgb[static_cast<size_t>(y) * shot.width + x] != background &&
               shot.rgb[static_cast<size_t>(y) * shot.width + x] != 0;
  return stray == 0;
}

class GraphicsTerminal : public testing::TestWithParam<Terminal> {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(Model().ok) << "the model's run did not end";
  }
};

TEST_P(GraphicsTerminal, PictureIsTheRasterizersAndLeavesNothingAtTheEnd) {
  const Terminal& t = GetParam();
  TerminalRun run(t.argv, "", true);
  ASSERT_TRUE(run.Started()) << t.name << " or glowbug did not start";
  // The logo: the picture shows within the bounded wait and stays for seconds.
  std::this_thread::sleep_for(2500ms);
  Screenshot shot;
  ASSERT_TRUE(run.Frozen(shot));
  // The report comes at the end; the placement is the same as during the show.
  std::string why;
  // The band, and then the wipe after a key.
  std::this_thread::sleep_for(4000ms);
  Screenshot band;
  ASSERT_TRUE(run.Frozen(band));
  ASSERT_TRUE(window_test::PressKey(run.window(), "space"));
  std::this_thread::sleep_for(1200ms);
  Screenshot wipe;
  ASSERT_TRUE(run.Frozen(wipe));
  ASSERT_EQ(run.WaitEnd(20s), std::optional<int>(0));
  std::this_thread::sleep_for(1000ms);
  const std::optional<Placement> p = ParseReport(run.Report());
  ASSERT_TRUE(p.has_value()) << run.Report();
  ASSERT_EQ(p->output, t.output) << run.Report();
  // No question it was asked is one it does not know (kitty and XTSMGRAPHICS).
  EXPECT_EQ(run.TerminalLog().find("PARSE ERROR"), std::string::npos) << run.TerminalLog();
  EXPECT_TRUE(MatchesModel(shot, *p, t, false, why)) << "logo: " << why << "\n" << run.Report();
  EXPECT_TRUE(MatchesModel(band, *p, t, false, why)) << "band: " << why;
  EXPECT_TRUE(MatchesModel(wipe, *p, t, true, why)) << "wipe: " << why;
  Screenshot end;
  ASSERT_TRUE(run.Capture(end));
  int stray = 0;
  EXPECT_TRUE(NoPictureBelowCredits(end, t.cellHeight, stray)) << stray << " dots left";
}

TEST_P(GraphicsTerminal, TerminatingSignalsAndFaultsRemoveThePicture) {
  const Terminal& t = GetParam();
  // A signal the host takes between frames, and faults, whose handler writes bytes made
  // ready beforehand.
  for (const int signal : {SIGTERM, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(signal));
    TerminalRun run(t.argv, "", true);
    ASSERT_TRUE(run.Started());
    std::this_thread::sleep_for(3000ms);
    kill(run.glowbug(), signal);
    ASSERT_EQ(run.WaitEnd(10s), std::optional<int>(128 + signal));
    std::this_thread::sleep_for(1000ms);
    // The report comes on the orderly ways out only.
    if (signal == SIGTERM) {
      EXPECT_EQ(ParseReport(run.Report()).value_or(Placement{}).output, t.output) << run.Report();
    }
    Screenshot end;
    ASSERT_TRUE(run.Capture(end));
    int stray = 0;
    // The cursor went below the picture's rows 26: the prompt is there, nothing else.
    const uint32_t background = end.rgb[static_cast<size_t>(end.height - 3) * end.width + 3];
    for (int y = 2; y < 25 * t.cellHeight; ++y)
      for (int x = 0; x < end.width; ++x)
        stray += end.rgb[static_cast<size_t>(y) * end.width + x] != background;
    EXPECT_EQ(stray, 0) << "dots of the picture left";
  }
}

TEST_P(GraphicsTerminal, ResizeRelaysOrFallsBackToText) {
  const Terminal& t = GetParam();
  TerminalRun run(t.argv, "", true);
  ASSERT_TRUE(run.Started());
  std::this_thread::sleep_for(2500ms);
  // 81x26 cells: the text still fits; kitty scales the picture down into them, sixel cannot.
  ASSERT_EQ(window_test::RunTool({"xdotool", "windowsize", std::to_string(run.window()),
                                  std::to_string(81 * t.cellWidth + 2 * t.maxBorder),
                                  std::to_string(26 * t.cellHeight + 2 * t.maxBorder)}),
            0);
  std::this_thread::sleep_for(1500ms);
  Screenshot shot;
  ASSERT_TRUE(run.Frozen(shot));
  ASSERT_TRUE(window_test::PressKey(run.window(), "space"));
  ASSERT_EQ(run.WaitEnd(20s), std::optional<int>(0));
  std::this_thread::sleep_for(500ms);
  const std::string report = run.Report();
  const std::optional<Placement> p = ParseReport(report);
  ASSERT_TRUE(p.has_value()) << report;
  EXPECT_EQ(p->output, t.resized) << report;
  if (p->output == "kitty") {
    // Laid out again in the smaller window, at 4:3.
    EXPECT_LE(p->column * t.cellWidth + p->width, 81 * t.cellWidth) << report;
    EXPECT_NEAR(p->width * 3.0 / 4.0, p->height, t.cellHeight) << report;
  } else {
    // Text cells in the terminal's font: dots the VGA's palette has not (xterm's white
    // background) show that no picture is there.
    int unknown = 0;
    std::vector<render::Rgb> dots;
    for (const uint32_t v : shot.rgb)
      dots.push_back(render::Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                 static_cast<uint8_t>(v)});
    Indices(dots, 0, unknown);
    EXPECT_GT(unknown, 0);
  }
  Screenshot end;
  ASSERT_TRUE(run.Capture(end));
  int stray = 0;
  EXPECT_TRUE(NoPictureBelowCredits(end, t.cellHeight, stray)) << stray << " dots left";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, GraphicsTerminal,
    testing::Values(Terminal{"kitty",
                             {"kitty", "--config", "NONE", "-o", "font_size=10", "-o",
                              "initial_window_width=1000", "-o", "initial_window_height=700", "-o",
                              "window_padding_width=0", "-o", "remember_window_size=no"},
                             "kitty",
                             8,
                             17,
                             0,
                             0,
                             true,
                             "kitty"},
                    Terminal{"xterm_vt340",
                             {"xterm", "-ti", "vt340", "-geometry", "125x41+0+0", "-e"},
                             "sixel",
                             6,
                             13,
                             1,
                             2,
                             false,
                             "text"}),
    [](const auto& i) { return std::string(i.param.name); });

// xterm as it starts by default has no sixel: text, chosen within the bounded wait.
TEST(GraphicsPlainXterm, DrawsText) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  TerminalRun run({"xterm", "-geometry", "125x41+0+0", "-e"}, "", false);
  ASSERT_TRUE(run.Started());
  std::this_thread::sleep_for(2000ms);
  kill(run.glowbug(), SIGTERM);
  ASSERT_TRUE(run.WaitEnd(10s).has_value());
  EXPECT_NE(run.Report().find("chosen: text (the terminal draws no pictures)"), std::string::npos)
      << run.Report();
}

}  // namespace
