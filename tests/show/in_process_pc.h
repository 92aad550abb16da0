// The band's and the wipe's routines run straight in the test process on a software PC of
// their own: for what a whole run cannot show (other row counts, bytes no key script makes,
// the keyboard buffer between the band and the wipe, screens the show never draws).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/virtual_clock_host.h"

namespace show_test {

constexpr uint32_t VideoBase = 0xB8000;
constexpr int VideoBytes = 8192;

struct CopySeen {
  FarPtr source, destination;
  uint16_t count;
};

// What the routines asked the machine for.
class Recorder final : public pc::Tap {
 public:
  void Copy(const pc::Machine&, FarPtr source, FarPtr destination, uint16_t count) override {
    copies.push_back({source, destination, count});
  }
  void Wait(const pc::Machine&, uint32_t microseconds) override { waits.push_back(microseconds); }
  void Interrupt(const pc::Machine& m, uint8_t vector, const Registers& in) override {
    if (vector == 0x10 && in.AX == 0x0100 && in.CX == 0x2607) ++cursorOffs;
    if (vector == 0x21 && in.AX == 0x0C02) keysAtFlush.push_back(m.KeysPending());
  }
  std::vector<CopySeen> copies;
  std::vector<uint32_t> waits;
  int cursorOffs = 0;
  std::vector<int> keysAtFlush;
};

using pc::LimitReached;

// Virtual time that stops at a limit, so that a band no key ends comes back to the test; it
// keeps the picture of the latest wait.
struct LimitedTime {
  explicit LimitedTime(uint64_t limitUs)
      : host(limitUs, [this](pc::Machine& machine, uint32_t) {
          const uint8_t* video = machine.TextPage();
          lastFrame.assign(video, video + VideoBytes);
        }) {}
  pc::VirtualClockHost host;
  std::vector<uint8_t> lastFrame;
};

// A machine attached to this process, with the recorder and the time limit in place.
struct InProcessPc {
  explicit InProcessPc(const pc::Config& config = pc::Config{}, uint64_t limitMs = 60000)
      : machine(config), time(limitMs * 1000) {
    machine.Attach();
    machine.SetTap(&recorder);
    machine.SetHost(&time.host);
  }
  uint8_t* Video() { return machine.memory().Ram() + VideoBase; }
  std::vector<uint8_t> VideoCopy() { return std::vector<uint8_t>(Video(), Video() + VideoBytes); }

  pc::Machine machine;
  Recorder recorder;
  LimitedTime time;
};

}  // namespace show_test
