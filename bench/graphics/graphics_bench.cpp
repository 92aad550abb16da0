// Prints what the picture outputs cost on the show's own frames (the model on the virtual
// clock, the key at 24 s): bytes per band frame (mean, median, max) and per 400-frame cycle,
// per wipe, for kitty and sixel; the encode time per band frame (finding whether the lines
// moved a cell and encoding what is sent; comparing the lines and the rasterizer apart); and, where
// an X display and the terminals are there, the CPU glowbug takes while its band runs in kitty and
// in xterm -ti vt340; and, side by side in ptys that take kitty's pictures, sixel and text, the CPU
// of each (all of a process's threads, from the scheduler's nanoseconds).
//
// usage: graphics_bench [SECONDS of band per CPU figure, default 10] [ROUNDS of the ptys, 3]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/program_in_pty.h"
#include "hosts/terminal/output/picture/kitty_output.h"
#include "hosts/terminal/output/picture/picture_layout.h"
#include "hosts/terminal/output/picture/sixel_output.h"
#include "tests/terminal/model_pictures.h"

namespace {

using namespace terminal;
using Picture = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

struct Frames {
  Picture before;             // the screen the band's first frame changes
  std::vector<Picture> band;  // one cycle
  std::vector<Picture> wipe;  // its 325 steps
  uint64_t bandStartUs = 0;
};

bool ModelFrames(Frames& f) {
  Picture last(Mode3PictureWidth * Mode3PictureHeight, 0);
  const bool ended = terminal_fixtures::ForEachModelPicture(
      24000, 120000, [&](uint64_t us, uint32_t waitUs, const uint8_t* p) {
        Picture picture(p, p + Mode3PictureWidth * Mode3PictureHeight);
        if (waitUs == 28000 && f.band.size() < 400) {
          if (f.band.empty()) {
            f.before = last;
            f.bandStartUs = us;
          }
          f.band.push_back(picture);
        } else if (waitUs == 10000) {
          f.wipe.push_back(picture);
        }
        last = std::move(picture);
      });
  return ended && f.band.size() == 400 && f.wipe.size() == 325;
}

struct Figures {
  double meanBytes = 0, medianBytes = 0;
  size_t maxBytes = 0, cycleBytes = 0, wipeBytes = 0;
  double microsPerFrame = 0;  // finding a move, encoding what is sent
  double compareMicros = 0;   // finding the changed lines
};

Figures Measure(PictureOutput& output, const PictureLayout& layout, const Frames& f) {
  Figures fig;
  std::string out;
  output.Show(layout, f.before.data(), render::DefaultPalette(), out);
  std::vector<size_t> sizes;
  const Picture* shown = &f.before;
  Clock::duration spent{}, comparing{};
  for (const Picture& p : f.band) {
    out.clear();
    const auto t0 = Clock::now();
    const ChangedLines c = CompareLines(shown->data(), p.data());
    const auto t1 = Clock::now();
    SendChanges(output, shown->data(), p.data(), c, Mode3PictureWidth, out);
    spent += Clock::now() - t1;
    comparing += t1 - t0;
    shown = &p;
    sizes.push_back(out.size());
    fig.cycleBytes += out.size();
    fig.maxBytes = std::max(fig.maxBytes, out.size());
  }
  fig.meanBytes = static_cast<double>(fig.cycleBytes) / static_cast<double>(sizes.size());
  std::sort(sizes.begin(), sizes.end());
  fig.medianBytes = static_cast<double>(sizes[sizes.size() / 2]);
  fig.microsPerFrame =
      std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(sizes.size());
  fig.compareMicros = std::chrono::duration<double, std::micro>(comparing).count() /
                      static_cast<double>(sizes.size());
  // The wipe from the band's state where the model's key came.
  out.clear();
  output.Show(layout, f.before.data(), render::DefaultPalette(), out);
  Picture from = f.before;
  for (const Picture& p : f.wipe) {
    out.clear();
    SendChanges(output, from.data(), p.data(), CompareLines(from.data(), p.data()),
                Mode3PictureWidth, out);
    fig.wipeBytes += out.size();
    from = p;
  }
  return fig;
}

using bench::ProcessCpuSeconds;

// glowbug in a 125x41 pty of 1000x697 pixels (kitty's and xterm's cells under Xvfb) with each
// output forced, all three at once, so that the machine's load falls on them alike: the CPU
// each takes over `seconds` of the band, in per cent of a core.
struct PtyFigures {
  double kitty = -1, sixel = -1, text = -1;
};

PtyFigures CpuInPtys(double bandStartS, double seconds) {
  bench::PtyTerminal terminal;
  terminal.columns = 125;
  terminal.rows = 41;
  terminal.pixelWidth = 1000;
  terminal.pixelHeight = 697;
  bench::PtyTerminal sixelTerminal = terminal;
  sixelTerminal.answer = "\x1b[?62;4c";
  bench::ProgramInPty kitty(GLOWBUG_PATH, {"--graphics=kitty"}, terminal);
  bench::ProgramInPty sixel(GLOWBUG_PATH, {"--graphics=sixel"}, sixelTerminal);
  bench::ProgramInPty text(GLOWBUG_PATH, {"--graphics=text"}, terminal);
  PtyFigures f;
  if (!kitty.Started() || !sixel.Started() || !text.Started()) return f;
  std::this_thread::sleep_for(std::chrono::duration<double>(bandStartS + 1.0));
  const double k0 = kitty.CpuSeconds(), s0 = sixel.CpuSeconds(), t0 = text.CpuSeconds();
  const auto wall0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double k1 = kitty.CpuSeconds(), s1 = sixel.CpuSeconds(), t1 = text.CpuSeconds();
  const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  // A program that ended early would pass for a thrifty one.
  if (!kitty.Running() || !sixel.Running() || !text.Running()) return f;
  f.kitty = 100.0 * (k1 - k0) / wall;
  f.sixel = 100.0 * (s1 - s0) / wall;
  f.text = 100.0 * (t1 - t0) / wall;
  return f;
}

void PrintSpread(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("  %-26s %7.3f %7.3f %7.3f\n", what, v.front(), v[v.size() / 2], v.back());
}

// glowbug in a terminal on the X display: its CPU over `seconds` of the band. The terminal
// runs a shell that writes glowbug's process id to a file and then becomes glowbug.
double CpuInTerminal(const std::vector<std::string>& terminal, const char* graphics,
                     double bandStartS, double seconds, std::string& chosen) {
  // In the temporary folder the system names ($TMPDIR where set).
  std::string folder =
      (std::filesystem::temp_directory_path() / "glowbug-graphics-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return -1;
  const std::string pidFile = folder + "/pid";
  const std::string report = folder + "/report";
  const std::string script = "echo $$ > " + pidFile + "; exec " + GLOWBUG_PATH +
                             " --verbose --graphics=" + graphics + " 2>" + report;
  const pid_t term = fork();
  if (term == 0) {
    std::vector<char*> argv;
    for (const std::string& a : terminal) argv.push_back(const_cast<char*>(a.c_str()));
    const char* tail[] = {"sh", "-c", script.c_str()};
    for (const char* a : tail) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  pid_t glowbug = -1;
  for (int i = 0; i < 100 && glowbug <= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(pidFile);
    in >> glowbug;
  }
  double percent = -1;
  if (glowbug > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(bandStartS + 1.0));
    const double cpu0 = ProcessCpuSeconds(glowbug);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = ProcessCpuSeconds(glowbug);
    if (cpu0 >= 0 && cpu1 >= 0) percent = 100.0 * (cpu1 - cpu0) / seconds;
    kill(glowbug, SIGTERM);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::ifstream in(report);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("chosen:", 0) == 0) chosen = line;
  kill(term, SIGTERM);
  waitpid(term, nullptr, 0);
  std::remove(pidFile.c_str());
  std::remove(report.c_str());
  rmdir(folder.c_str());
  return percent;
}

bool Found(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The seconds of band each CPU figure spans, and how many rounds of the pty figures.
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  Frames frames;
  const auto t0 = Clock::now();
  if (!ModelFrames(frames)) {
    std::fputs("graphics_bench: the model's run did not give a band cycle and a wipe\n", stderr);
    return 1;
  }
  const double modelS = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("Model run: %zu band frames, %zu wipe steps, band from %.2f s (%.1f s to run)\n",
              frames.band.size(), frames.wipe.size(), frames.bandStartUs / 1e6, modelS);

  const CellGrid grid{125, 41, 8, 17};  // kitty and xterm's cells under Xvfb: 1000x697
  PictureLayout kittyLayout, sixelLayout;
  KittyLayout(grid, kittyLayout);
  SixelLayout(grid, sixelLayout);
  KittyOutput kitty;
  SixelOutput sixel;
  struct Row {
    const char* name;
    const char* goal;
    Figures f;
  } rows[] = {{"kitty (palette PNG strips)", "mean <= 700 B", Measure(kitty, kittyLayout, frames)},
              {"sixel (16 registers, 1x)", "mean <= 2,600 B", Measure(sixel, sixelLayout, frames)}};
  std::printf("\n%-28s %7s %7s %7s %10s %8s %10s %10s   %s\n", "bytes per band frame", "mean",
              "median", "max", "400 frames", "wipe", "encode us", "compare us", "goal");
  for (const Row& r : rows)
    std::printf("%-28s %7.0f %7.0f %7zu %10zu %8zu %10.1f %10.1f   %s, encode <= 50 us\n", r.name,
                r.f.meanBytes, r.f.medianBytes, r.f.maxBytes, r.f.cycleBytes, r.f.wipeBytes,
                r.f.microsPerFrame, r.f.compareMicros, r.goal);

  const double bandStartS = frames.bandStartUs / 1e6;
  std::vector<double> kittyCpu, sixelCpu, textCpu, kittyRatio, sixelRatio;
  for (int i = 0; i < rounds; ++i) {
    const PtyFigures f = CpuInPtys(bandStartS, seconds);
    if (f.text <= 0 || f.kitty < 0 || f.sixel < 0) {
      std::fputs("graphics_bench: glowbug did not run its band in a pty\n", stderr);
      return 1;
    }
    kittyCpu.push_back(f.kitty);
    sixelCpu.push_back(f.sixel);
    textCpu.push_back(f.text);
    kittyRatio.push_back(f.kitty / f.text);
    sixelRatio.push_back(f.sixel / f.text);
  }
  std::printf(
      "\nCPU of glowbug during the band in a 125x41 pty, the three side by side, %d x %.0f s"
      " (all threads, schedstat), %% of a core:\n  %-26s %7s %7s %7s\n",
      rounds, seconds, "", "min", "median", "max");
  PrintSpread("kitty", kittyCpu);
  PrintSpread("sixel", sixelCpu);
  PrintSpread("text", textCpu);
  PrintSpread("kitty / text (goal <= 1.5)", kittyRatio);
  PrintSpread("sixel / text (goal <= 1.5)", sixelRatio);

  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) {
    std::puts("\nCPU in kitty and xterm: no X display ($DISPLAY), not measured");
    return 0;
  }
  struct Terminal {
    const char* name;
    const char* program;
    std::vector<std::string> argv;
    const char* graphics;
  } terminals[] = {
      {"kitty",
       "kitty",
       {"kitty", "--config", "NONE", "-o", "font_size=10", "-o", "initial_window_width=1000", "-o",
        "initial_window_height=700", "-o", "remember_window_size=no"},
       "kitty"},
      {"xterm -ti vt340", "xterm", {"xterm", "-ti", "vt340", "-geometry", "125x41", "-e"}, "sixel"},
      // The same kitty with text cells: what the machine and the text output take alone.
      {"kitty, text output",
       "kitty",
       {"kitty", "--config", "NONE", "-o", "font_size=10", "-o", "initial_window_width=1000", "-o",
        "initial_window_height=700", "-o", "remember_window_size=no"},
       "text"},
  };
  std::puts("");
  for (const Terminal& t : terminals) {
    if (!Found(t.program)) {
      std::printf("CPU of glowbug during the band in %s: %s not installed\n", t.name, t.program);
      continue;
    }
    std::string chosen;
    const double cpu = CpuInTerminal(t.argv, t.graphics, bandStartS, seconds, chosen);
    std::printf(
        "CPU of glowbug during the band in %s (%.0f s): %.2f %% of a core (goal <= 1 %%)\n"
        "  %s\n",
        t.name, seconds, cpu, chosen.empty() ? "(no report)" : chosen.c_str());
  }
  return 0;
}
