// glowbug-dosbox-timing: figures of the DOS program in DOSBox (machine=vgaonly, core=normal,
// fixed cycles), printed:
//   1. the program's millisecond wait alone (GBDELAY.COM): 400 waits of 28 ms and 325 of
//      10 ms, timed by the BIOS tick; the same waits counted on the PIT alone, for comparison;
//   2. a whole show of GLOWBUG.COM: the time of 400 band frames (a whole cycle, against
//      400 x 28 ms = 11.2 s), the wipe's steps, and the processor time of DOSBox's whole
//      process while the band runs.
// Needs dosbox, xdotool and $DISPLAY (Xvfb will do).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/dos/dosbox_session.h"
#include "tests/dos/helpers/dump_layout.h"
#include "tests/dos/machine_dump.h"

namespace {

constexpr double TickMs = 54.9254;  // 65536 / 1.193182 MHz
constexpr int KeyAfterMs = 14000;   // past the first 400 frames of a band
constexpr int CpuFromMs = 2000, CpuToMs = 12000;

uint16_t Intra(const dosbox::MachineDump& d, uint16_t field) {
  return d.intra[(field - dump_layout::Intra) / 2];
}

void PrintWaits(const char* what, int waits, int intervals, uint16_t fromTick, uint16_t toTick,
                double nominalMs) {
  if (waits < intervals + 1) {
    std::printf("  %s: %d waits, fewer than %d: not measured\n", what, waits, intervals + 1);
    return;
  }
  const double ms = static_cast<uint16_t>(toTick - fromTick) * TickMs;
  std::printf("  %s: %d intervals in %.0f ms (+-%.0f) = %.2f ms each (nominal %.0f)\n", what,
              intervals, ms, TickMs, ms / intervals, nominalMs);
}

void PrintProcessorTime(const char* when, const dosbox::Result& run) {
  if (run.cpuSeconds >= 0) {
    std::printf("  DOSBox's processor time %s: %.2f s in %.2f s = %.0f %% of one core\n", when,
                run.cpuSeconds, run.wallSeconds, 100.0 * run.cpuSeconds / run.wallSeconds);
  } else {
    std::printf("  DOSBox's processor time %s: not measured, the program ended within %d ms\n",
                when, CpuToMs);
  }
}

int MeasureWait(int cycles, bool pit) {
  dosbox::Session session;
  dosbox::Options options;
  options.cycles = cycles;
  options.files = {GBDUMP_COM_PATH, GBDELAY_COM_PATH};
  options.batchLines = {"@echo off", pit ? "GBDELAY P" : "GBDELAY", "GBDUMP DELAY.BIN"};
  options.cpu = dosbox::CpuWindow{"GBDELAY", CpuFromMs, CpuToMs};
  const dosbox::Result run = session.Run(options);
  const dosbox::MachineDump d = dosbox::ParseDump(session.ReadFile("DELAY.BIN"));
  if (run.timedOut || !d.valid) {
    std::fprintf(stderr, "the wait measurement did not finish\n%s", run.log.c_str());
    return 1;
  }
  std::printf(pit ? "Counting the PIT's channel 0 alone (GBDELAY P):\n"
                  : "The program's wait, the BIOS's for the most, the PIT's for the rest "
                    "(GBDELAY):\n");
  PrintWaits("Delay(28)", Intra(d, dump_layout::FrameWaits), 400,
             Intra(d, dump_layout::TickAtFirstFrame), Intra(d, dump_layout::TickAtFrame401), 28);
  PrintWaits("Delay(10)", Intra(d, dump_layout::Waits) - Intra(d, dump_layout::FrameWaits), 324,
             Intra(d, dump_layout::TickAtFirstStep), Intra(d, dump_layout::TickAtLatestStep), 10);
  PrintProcessorTime("while it waited", run);
  return 0;
}

int MeasureShow(int cycles) {
  dosbox::Session session;
  dosbox::Options options;
  options.cycles = cycles;
  options.files = {GLOWBUG_COM_PATH, GBDUMP_COM_PATH, GBFRAMES_COM_PATH};
  options.batchLines = {"@echo off", "GBFRAMES", "GLOWBUG", "GBDUMP SHOW.BIN"};
  options.actions = {dosbox::Action{"GLOWBUG", KeyAfterMs, "space"}};
  options.cpu = dosbox::CpuWindow{"GLOWBUG", CpuFromMs, CpuToMs};
  const dosbox::Result run = session.Run(options);
  const dosbox::MachineDump d = dosbox::ParseDump(session.ReadFile("SHOW.BIN"));
  if (run.timedOut || !d.valid) {
    std::fprintf(stderr, "the show did not finish\n%s", run.log.c_str());
    return 1;
  }
  std::printf("A show of GLOWBUG.COM, the key %d ms after its start:\n", KeyAfterMs);
  const int frames = Intra(d, dump_layout::FrameWaits);
  if (frames == 0) {
    std::printf("  no 28 ms waits: the program has no band yet, nothing to time\n");
  } else {
    // 400 frames are one whole cycle of the band: 11200 ms at 28 ms a frame.
    PrintWaits("band frames", frames, 400, Intra(d, dump_layout::TickAtFirstFrame),
               Intra(d, dump_layout::TickAtFrame401), 28);
  }
  PrintWaits("wipe steps", Intra(d, dump_layout::Waits) - frames, 324,
             Intra(d, dump_layout::TickAtFirstStep), Intra(d, dump_layout::TickAtLatestStep), 10);
  PrintProcessorTime("while the band ran", run);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string missing = dosbox::MissingPrerequisite();
  if (!missing.empty()) {
    std::fprintf(stderr, "glowbug-dosbox-timing: %s\n", missing.c_str());
    return 2;
  }
  std::printf("DOSBox, machine=vgaonly, core=normal, cycles=fixed %d\n", cycles);
  return MeasureWait(cycles, false) | MeasureWait(cycles, true) | MeasureShow(cycles);
}
