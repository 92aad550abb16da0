// record_model: what a recording of the run must show, worked out the slow way for the tests.
// It runs the program on the software PC (once: a process runs it only once), keeps the
// screen at every wait, and then looks at every millisecond from the first wait to two
// seconds after the end: the screen of the latest wait, drawn with the blink phases of that
// millisecond. Each stretch of milliseconds with the same picture is one frame.
//
// usage: record_model [--key-at MS] [--cells 8|9] [--scale N] OUT.json FIRST.raw
// OUT.json: {"first_wait_ms", "exit_ms", "end_ms", "width", "height", "key_ms",
//            "frames": [{"ms", "crc", "adler"}, ...]}  (the RGB checksums of each picture)
// FIRST.raw: the palette indices of the picture at the first wait.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/key_gestures.h"
#include "platform/pc/machine.h"
#include "render/palette.h"
#include "render/rasterizer.h"
#include "tests/record/frame_hash.h"

namespace {

struct Shot {
  uint64_t ms;
  std::vector<uint8_t> cells, font;
  pc::CursorState cursor;
};

class ModelHost final : public pc::Host {
 public:
  explicit ModelHost(std::optional<uint64_t> keyAtMs) : keyAtMs_(keyAtMs) {}
  void Frame(pc::Machine& machine, uint32_t microseconds) override {
    // One band cycle of 400 frames of 28 ms after the band's first frame.
    if (!keyAtMs_ && !keyQueued_ && microseconds == 28000) {
      keyMs = machine.Now() / 1000 + 400 * 28;
      pc::QueueKeyPress(machine, pc::When{keyMs, false}, 0x39, 100);
      keyQueued_ = true;
    }
    Take(machine);
  }
  void Take(const pc::Machine& machine) {
    Shot s;
    s.ms = machine.Now() / 1000;
    s.cells.assign(machine.TextPage(), machine.TextPage() + Mode3PageBytes);
    s.font.assign(machine.vga().plane2.begin(), machine.vga().plane2.end());
    s.cursor = machine.Cursor();
    shots.push_back(std::move(s));
  }
  std::vector<Shot> shots;
  uint64_t keyMs = 0;

 private:
  std::optional<uint64_t> keyAtMs_;
  bool keyQueued_ = false;
};

std::vector<uint8_t> Picture(const Shot& s, uint64_t ms, int cells, int scale) {
  render::TextScreen screen;
  screen.cells = s.cells.data();
  screen.font = render::Glyphs{s.font.data(), 32};
  screen.cursor =
      render::Cursor{s.cursor.row, s.cursor.column, s.cursor.start, s.cursor.end, s.cursor.hidden};
  screen.phases = render::PhasesAt(ms * 1000);
  screen.cellWidth = cells;
  const int w = render::ImageWidth(screen), h = render::ImageHeight(screen);
  std::vector<uint8_t> base(static_cast<size_t>(w) * h);
  render::Rasterize(screen, base.data(), w);
  std::vector<uint8_t> out(base.size() * scale * scale);
  const size_t outWidth = static_cast<size_t>(w) * scale;
  for (int y = 0; y < h * scale; ++y) {
    const uint8_t* in = &base[static_cast<size_t>(y / scale) * w];
    uint8_t* line = &out[y * outWidth];
    for (size_t x = 0; x < outWidth; ++x) line[x] = in[x / scale];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<uint64_t> keyAtMs;
  int cells = 9, scale = 1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--key-at" && i + 1 < argc) {
      keyAtMs = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--cells" && i + 1 < argc) {
      cells = std::atoi(argv[++i]);
    } else if (arg == "--scale" && i + 1 < argc) {
      scale = std::atoi(argv[++i]);
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    std::fprintf(
        stderr, "usage: record_model [--key-at MS] [--cells 8|9] [--scale N] OUT.json FIRST.raw\n");
    return 2;
  }

  pc::Machine machine(pc::Config{});
  ModelHost host(keyAtMs);
  if (keyAtMs) {
    pc::QueueKeyPress(machine, pc::When{*keyAtMs, false}, 0x39, 100);
    host.keyMs = *keyAtMs;
  }
  machine.SetHost(&host);
  machine.Run(RunProcess);
  const uint64_t exitMs = machine.Now() / 1000;
  const size_t waits = host.shots.size();
  host.Take(machine);
  const auto& shots = host.shots;
  const uint64_t first = waits > 0 ? shots.front().ms : exitMs;
  const uint64_t end = exitMs + 2000;

  const render::Palette& palette = render::DefaultPalette();
  nlohmann::json frames = nlohmann::json::array();
  std::vector<uint8_t> previous;
  size_t shot = 0;
  render::Phases lastPhases{};
  size_t lastShot = SIZE_MAX;
  for (uint64_t ms = first; ms < end; ++ms) {
    while (shot + 1 < shots.size() && shots[shot + 1].ms <= ms) ++shot;
    const render::Phases phases = render::PhasesAt(ms * 1000);
    if (shot == lastShot && phases.text == lastPhases.text && phases.cursor == lastPhases.cursor)
      continue;
    lastShot = shot;
    lastPhases = phases;
    std::vector<uint8_t> picture = Picture(shots[shot], ms, cells, scale);
    if (picture == previous) continue;
    const record_test::FrameHash h = record_test::HashIndices(picture, palette);
    frames.push_back({{"ms", ms}, {"crc", h.crc}, {"adler", h.adler}});
    if (ms == first) {
      std::ofstream raw(files[1], std::ios::binary);
      raw.write(reinterpret_cast<const char*>(picture.data()),
                static_cast<std::streamsize>(picture.size()));
    }
    previous = std::move(picture);
  }
  const nlohmann::json out = {
      {"first_wait_ms", first}, {"exit_ms", exitMs},           {"end_ms", end},
      {"key_ms", host.keyMs},   {"width", 80 * cells * scale}, {"height", 400 * scale},
      {"frames", frames}};
  std::ofstream(files[0]) << out.dump();
  return 0;
}
