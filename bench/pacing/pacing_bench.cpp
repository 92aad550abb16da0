// Prints how well the software PC keeps the program's pace on the real clock: the time of
// one whole band cycle (400 frames of 28 ms, against 11.200 s) and the spread of the single
// frames, measured at the start of each frame's wait, first alone and then with busy
// threads beside it. Each run is a child process: the program runs once a process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "loader/scroll_band.h"
#include "platform/pc/machine.h"

namespace {

using Steady = std::chrono::steady_clock;

struct CycleDone {};

// Notes the moment each band frame's wait starts; stops after one whole cycle.
class PaceHost final : public pc::Host {
 public:
  void Frame(pc::Machine&, uint32_t microseconds) override {
    if (microseconds != FrameDelayMs * 1000u) return;
    starts.push_back(Steady::now());
    if (starts.size() == static_cast<size_t>(BandCycleFrames(ScrollRows)) + 1) throw CycleDone{};
  }
  std::vector<Steady::time_point> starts;
};

int RunOnce(int busyThreads) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  for (int i = 0; i < busyThreads; ++i)
    load.emplace_back([&] {
      volatile uint64_t n = 0;
      while (!stop.load(std::memory_order_relaxed)) n = n + 1;
    });
  pc::Config config;
  config.clock = pc::Clock::Kind::Real;
  pc::Machine machine(config);
  PaceHost host;
  machine.SetHost(&host);
  bool whole = false;
  try {
    machine.Run(RunProcess);
  } catch (const CycleDone&) {
    whole = true;
  }
  stop = true;
  for (std::thread& t : load) t.join();
  if (!whole) {
    std::fprintf(stderr, "pacing_bench: the band did not run a whole cycle\n");
    return 1;
  }
  const auto& s = host.starts;
  const double nominal = BandCycleFrames(ScrollRows) * FrameDelayMs / 1000.0;
  const double cycle = std::chrono::duration<double>(s.back() - s.front()).count();
  double low = 1e9, high = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const double ms = std::chrono::duration<double, std::milli>(s[i] - s[i - 1]).count();
    low = std::min(low, ms);
    high = std::max(high, ms);
  }
  std::printf(
      "%2d busy threads: %d frames in %.4f s against %.3f s (%+.3f %%), frames %.3f-%.3f ms\n",
      busyThreads, BandCycleFrames(ScrollRows), cycle, nominal, 100.0 * (cycle - nominal) / nominal,
      low, high);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main() {
  // Four threads that never sleep: the machine's own thread has to win its wake-ups from them.
  int failed = 0;
  for (const int busy : {0, 4}) {
    const pid_t child = fork();
    if (child == 0) _exit(RunOnce(busy));
    int status = 0;
    waitpid(child, &status, 0);
    failed |= !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  return failed;
}
