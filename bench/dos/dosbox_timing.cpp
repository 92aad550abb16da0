// glowbug-dosbox-timing: figures of the DOS program in DOSBox (machine=vgaonly, core=normal,
// fixed cycles), printed:
//   0. the unpacking of GLOWBUG.COM, at DOSBox's default cycles and at a fixed 3000 (about an
//      8 MHz 286's pace): 20 runs of a copy packed from the image with its first instruction
//      an exit, less 20 runs of a .COM that only exits, timed by the BIOS tick (GBTICK.COM);
//   1. the program's millisecond wait alone (GBDELAY.COM): 400 waits of 28 ms and 325 of
//      10 ms, timed by the BIOS tick; the same waits counted on the PIT alone, for comparison;
//   2. a whole show of GLOWBUG.COM: the time of 400 band frames (a whole cycle, against
//      400 x 28 ms = 11.2 s), the wipe's steps, and the processor time of DOSBox's whole
//      process while the band runs.
// Needs dosbox, xdotool and $DISPLAY (Xvfb will do).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/pack/packed_com.h"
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

std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

constexpr int UnpackRuns = 20;

int MeasureUnpacking(int cycles) {
  // The image with an exit in place of its processor check: the copy unpacks as much as
  // GLOWBUG.COM does, the five bytes aside, and ends as soon as the image starts.
  const std::vector<uint8_t> exitNow = {0xB8, 0x00, 0x4C, 0xCD, 0x21};
  std::vector<uint8_t> image = ReadAll(GLOWUNP_COM_PATH);
  const std::vector<uint8_t> packedShow = ReadAll(GLOWBUG_COM_PATH);
  const std::vector<uint8_t> unpacker = ReadAll(UNPACKER_BIN_PATH);
  if (image.size() < exitNow.size() || unpacker.size() < 6 || packedShow.size() < unpacker.size()) {
    std::fprintf(stderr, "the image, GLOWBUG.COM or the unpacker is missing\n");
    return 1;
  }
  std::copy(exitNow.begin(), exitNow.end(), image.begin());
  const size_t words = unpacker.size() - 6;
  const uint32_t memoryTop = 16u * (packedShow[words] | packedShow[words + 1] << 8);
  std::vector<uint8_t> com;
  pack::Layout layout;
  std::string error;
  if (!pack::PackCom(unpacker, image, memoryTop, com, layout, error)) {
    std::fprintf(stderr, "packing the timing copy: %s\n", error.c_str());
    return 1;
  }

  dosbox::Session session;
  WriteAll(session.Drive() / "UNPACKS.COM", com);
  WriteAll(session.Drive() / "EXITS.COM", exitNow);
  dosbox::Options options;
  options.cycles = cycles;
  options.files = {GBDUMP_COM_PATH, GBTICK_COM_PATH};
  options.batchLines = {"@echo off", "GBTICK 0"};
  for (int i = 0; i < UnpackRuns; ++i) options.batchLines.push_back("UNPACKS");
  options.batchLines.push_back("GBTICK 1");
  for (int i = 0; i < UnpackRuns; ++i) options.batchLines.push_back("EXITS");
  options.batchLines.insert(options.batchLines.end(), {"GBTICK 2", "GBDUMP TICKS.BIN"});
  const dosbox::Result run = session.Run(options);
  const dosbox::MachineDump d = dosbox::ParseDump(session.ReadFile("TICKS.BIN"));
  if (run.timedOut || !d.valid) {
    std::fprintf(stderr, "the unpacking measurement did not finish\n%s", run.log.c_str());
    return 1;
  }
  const double unpacks = static_cast<uint16_t>(d.intra[1] - d.intra[0]) * TickMs;
  const double exits = static_cast<uint16_t>(d.intra[2] - d.intra[1]) * TickMs;
  std::printf("The unpacking of GLOWBUG.COM (%zu bytes to %zu), cycles=%s:\n", com.size(),
              image.size(),
              cycles == 0 ? "auto (DOSBox's default)" : std::to_string(cycles).c_str());
  std::printf(
      "  %d runs in %.0f ms, %d runs of a bare exit in %.0f ms (each +-%.0f): %.0f ms a "
      "run (+-%.0f)\n",
      UnpackRuns, unpacks, UnpackRuns, exits, TickMs, (unpacks - exits) / UnpackRuns,
      2 * TickMs / UnpackRuns);
  return 0;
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
  const int unpacking = MeasureUnpacking(0) | MeasureUnpacking(3000);
  std::printf("DOSBox, machine=vgaonly, core=normal, cycles=fixed %d\n", cycles);
  return unpacking | MeasureWait(cycles, false) | MeasureWait(cycles, true) | MeasureShow(cycles);
}
