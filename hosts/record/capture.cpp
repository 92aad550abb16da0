#include "hosts/record/capture.h"

#include <cstring>
#include <exception>

#include "platform/pc/input_script.h"

namespace record {
namespace {

struct RunTooLong {};

class CaptureHost final : public pc::Host {
 public:
  CaptureHost(std::optional<uint64_t> keyAtMs, Recording& recording) : recording_(recording) {
    if (keyAtMs) keyAtUs_ = *keyAtMs * 1000;
  }

  void Frame(pc::Machine& machine, uint32_t microseconds) override {
    const uint64_t now = machine.Now();
    if (!keyAtUs_ && microseconds == BandFrameUs) keyAtUs_ = now + BandCycleUs;
    if (keyAtUs_ && !keyQueued_ && now + microseconds >= *keyAtUs_) {
      // Inside this wait, or at its start when the moment has already gone by.
      const uint64_t at = std::max(*keyAtUs_, now);
      pc::QueueKeyPress(machine, pc::When{(at + 999) / 1000, false}, RecorderKey,
                        RecorderKeyHoldMs);
      keyQueued_ = true;
    }
    Take(machine);
  }

  void WaitUntil(pc::Machine& machine, uint64_t us) override {
    const uint64_t limit = (keyAtUs_ ? *keyAtUs_ : 0) + RunAfterKeyUs;
    if (us > limit) throw RunTooLong{};
    machine.clock().SleepUntil(us);
  }

  void Take(const pc::Machine& machine) {
    Snapshot shot;
    shot.us = machine.Now();
    std::memcpy(shot.cells.data(), machine.TextPage(), shot.cells.size());
    const pc::CursorState c = machine.Cursor();
    shot.cursor = render::Cursor{c.row, c.column, c.start, c.end, c.hidden};
    const auto& plane2 = machine.vga().plane2;
    auto& fonts = recording_.fonts;
    if (fonts.empty() || std::memcmp(fonts.back().data(), plane2.data(), plane2.size()) != 0)
      fonts.emplace_back(plane2.begin(), plane2.end());
    shot.font = static_cast<int>(fonts.size()) - 1;
    auto& shots = recording_.snapshots;
    if (!shots.empty()) {
      const Snapshot& last = shots.back();
      const bool same =
          last.cells == shot.cells && last.font == shot.font &&
          last.cursor.row == shot.cursor.row && last.cursor.column == shot.cursor.column &&
          last.cursor.start == shot.cursor.start && last.cursor.end == shot.cursor.end &&
          last.cursor.hidden == shot.cursor.hidden;
      if (same) return;
    }
    shots.push_back(shot);
  }

 private:
  Recording& recording_;
  std::optional<uint64_t> keyAtUs_;
  bool keyQueued_ = false;
};

}  // namespace

bool CaptureRun(std::optional<uint64_t> keyAtMs, Recording& recording, std::string& error) {
  recording = Recording{};
  pc::Machine machine(pc::Config{});
  CaptureHost host(keyAtMs, recording);
  machine.SetHost(&host);
  try {
    recording.exitCode = machine.Run();
  } catch (const RunTooLong&) {
    error = "the program did not end within 600 s of virtual time after the key";
    return false;
  } catch (const std::exception& fault) {
    error = std::string("the machine stopped: ") + fault.what();
    return false;
  }
  recording.endUs = machine.Now();
  host.Take(machine);
  return true;
}

render::TextScreen ScreenOf(const Recording& recording, const Snapshot& snapshot,
                            render::Phases phases, int cellWidth) {
  render::TextScreen screen;
  screen.cells = snapshot.cells.data();
  screen.font = render::Glyphs{recording.fonts[snapshot.font].data(), pc::Vga::GlyphSlot};
  screen.cursor = snapshot.cursor;
  screen.phases = phases;
  screen.cellWidth = cellWidth;
  return screen;
}

}  // namespace record
