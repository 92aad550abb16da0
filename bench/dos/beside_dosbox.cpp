// glowbug-beside-dosbox: the processor time of the show's two ways onto a screen, side by side
// on one machine at one time, while the band runs: glowbug in an 80x25 pty (the software PC on
// the real clock, the terminal output) and DOSBox with its own defaults (machine=svga_s3,
// core=auto, cycles=auto) running GLOWBUG.COM. Each is measured over 10 s of its band; the two
// windows overlap by most of their length. Beside them, the floor: a program that only waits
// and writes a frame each 28 ms, what the kernel alone takes for a terminal show.
// Needs dosbox, xdotool and Xvfb: DOSBox goes on a display of its own, where no other DOSBox
// window can be taken for it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/support/own_display.h"
#include "bench/support/program_in_pty.h"
#include "tests/dos/dosbox_session.h"

namespace {

// DOSBox's window and the program's start take a second or two; glowbug's window is laid
// inside DOSBox's so that both count the same seconds of the machine.
constexpr int DosboxFromMs = 2000, DosboxToMs = 12000;
constexpr auto GlowbugSettle = std::chrono::seconds(3);
constexpr double GlowbugSeconds = 10.0;

}  // namespace

int main() {
  bench::OwnDisplay display;
  if (!display.Started()) {
    std::fprintf(stderr, "glowbug-beside-dosbox: no display of its own: %s\n",
                 display.error().c_str());
    return 2;
  }
  const std::string missing = dosbox::MissingPrerequisite();
  if (!missing.empty()) {
    std::fprintf(stderr, "glowbug-beside-dosbox: %s\n", missing.c_str());
    return 2;
  }
  bench::ProgramInPty glowbug(GLOWBUG_PATH), floor(GLOWBUG_FRAME_FLOOR_PATH);
  if (!glowbug.Started() || !floor.Started()) {
    std::fprintf(stderr, "glowbug-beside-dosbox: glowbug or the floor did not start in a pty\n");
    return 1;
  }
  dosbox::Result run;
  dosbox::Session session;
  std::thread dos([&] {
    dosbox::Options options;
    options.cycles = 0;
    options.machine = "svga_s3";
    options.files = {GLOWBUG_COM_PATH};
    options.batchLines = {"@echo off", "GLOWBUG"};
    options.actions = {dosbox::Action{"GLOWBUG", DosboxToMs + 1000, "space"}};
    options.cpu = dosbox::CpuWindow{"GLOWBUG", DosboxFromMs, DosboxToMs};
    run = session.Run(options);
  });
  std::this_thread::sleep_for(GlowbugSettle);
  const double cpu0 = glowbug.CpuSeconds(), floor0 = floor.CpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(GlowbugSeconds));
  const double cpu1 = glowbug.CpuSeconds(), floor1 = floor.CpuSeconds();
  const bool glowbugRan =
      glowbug.Running() && floor.Running() && cpu0 >= 0 && cpu1 >= 0 && floor0 >= 0 && floor1 >= 0;
  dos.join();
  if (!glowbugRan) {
    std::fprintf(stderr, "glowbug-beside-dosbox: glowbug or the floor ended early\n");
    return 1;
  }
  if (run.cpuSeconds < 0) {
    std::string why;
    if (!run.started)
      why = "its window never came up";
    else if (run.timedOut)
      why = "it was still running at the host's timeout";
    else if (std::find(run.programsSeen.begin(), run.programsSeen.end(), "GLOWBUG") ==
             run.programsSeen.end())
      why = "GLOWBUG never showed in its title";
    else
      why = "GLOWBUG ended before " + std::to_string(DosboxToMs) + " ms (DOSBox's exit status " +
            std::to_string(run.exitStatus) + ")";
    std::fprintf(stderr,
                 "glowbug-beside-dosbox: DOSBox did not run the band for %d ms: %s\n"
                 "DOSBox's output:\n%s\n",
                 DosboxToMs, why.c_str(), run.log.empty() ? "(none)" : run.log.c_str());
    return 1;
  }
  const double ours = 100.0 * (cpu1 - cpu0) / GlowbugSeconds;
  const double theirs = 100.0 * run.cpuSeconds / run.wallSeconds;
  std::printf("While the band runs, at the same time on this machine:\n");
  std::printf("  glowbug in an 80x25 pty (24-bit): %.3f %% of a core over %.1f s\n", ours,
              GlowbugSeconds);
  std::printf("  DOSBox, its defaults, GLOWBUG.COM: %.2f %% of a core over %.1f s\n", theirs,
              run.wallSeconds);
  std::printf("  the floor (a wait and a 46-byte write each 28 ms): %.3f %% of a core\n",
              100.0 * (floor1 - floor0) / GlowbugSeconds);
  std::printf("  DOSBox takes %.0fx the processor time glowbug does\n", theirs / ours);
  return 0;
}
