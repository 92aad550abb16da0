// What a run shows, for tests and measurements that watch it from outside the process (a
// virtual machine's screen, a benchmark): with GLOWBUG_PROBE naming a file or a device, one
// line per frame presented (the model's time, the time since start, the CPU time used, the
// bytes written) and the model's screen at the moments asked for. SIGUSR1 holds the show at
// its next frame, with that frame's screen written out, until SIGUSR2; the last screen is
// written at the end. Without GLOWBUG_PROBE nothing of this exists.
//
// The lines:
//   frame model_us=N wall_us=N cpu_us=N bytes=N
//   state TAG model_us=N cursor=ROW,COLUMN,START,END,HIDDEN cells=HEX glyphs=HEX
// cells: the 4000 bytes of the page; glyphs: 256 glyphs of 16 rows from plane 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/pc/machine.h"

namespace terminal {

class FrameProbe {
 public:
  // The probe GLOWBUG_PROBE asks for, or null. Call it first thing: its clock starts here.
  static std::unique_ptr<FrameProbe> FromEnvironment();
  ~FrameProbe();
  // SIGUSR1 and SIGUSR2 become the probe's, over whatever the terminal's handlers made them.
  void TakeSignals();

  void Frame(const pc::Machine& machine, size_t bytes);
  // After a frame: when SIGUSR1 came, writes the screen and waits for SIGUSR2 (or a
  // terminating signal, which the host then takes).
  void HoldIfAsked(const pc::Machine& machine);
  void State(const pc::Machine& machine, const char* tag);

 private:
  explicit FrameProbe(int fd);
  void Put(const std::string& line);

  int fd_;
  uint64_t startUs_;
};

}  // namespace terminal
