// Prints the CPU that glowbug-window takes, in per cent of one core, in each part of a run on
// the X display of $DISPLAY: the band (the show proper, until a key), the wipe and the end
// screen with its blinking cursor. All threads of the process count (user and system time
// from /proc/<pid>/stat). With "hook" the host's test hook is on as well, which costs two small
// file writes a present, and the presents per second are printed too, with the time from the
// start to the first picture; and in both the resident memory and the threads during the band.
//
//   window_cpu_figure [seconds of band, default 10] [hook]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "hosts/window/test_hooks/frame_dump.h"
#include "tests/window/window_process.h"
#include "tests/window/x_window.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// User plus system time of the whole process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold spaces.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  unsigned long long utime = 0, stime = 0;
  std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
              &utime, &stime);
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A field of /proc/<pid>/status, as written there ("13184 kB", "2").
std::string StatusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name + ":", 0) == 0) {
      const size_t value = line.find_first_not_of(" \t", name.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  return "?";
}

struct Sample {
  double cpu;
  Clock::time_point at;
  uint64_t presents;
};

Sample Take(pid_t pid, const std::string& dumpPath) {
  window::FrameDump dump;
  const bool read = window::ReadFrameDump(dumpPath, dump);
  return Sample{CpuSeconds(pid), Clock::now(), read ? dump.sequence : 0};
}

void Print(const char* part, const Sample& a, const Sample& b, bool hook) {
  const double wall = std::chrono::duration<double>(b.at - a.at).count();
  std::printf("%-10s %6.2f %% of a core over %5.2f s", part, 100.0 * (b.cpu - a.cpu) / wall, wall);
  if (hook) std::printf(", %5.1f presents/s", static_cast<double>(b.presents - a.presents) / wall);
  std::printf("\n");
}

// With the hook: until the program runs (or has ended); without it: a time long enough.
bool Await(const std::string& dumpPath, bool hook, bool wantRunning, std::chrono::seconds timeout,
           std::chrono::milliseconds without) {
  if (!hook) {
    std::this_thread::sleep_for(without);
    return true;
  }
  const auto until = Clock::now() + timeout;
  window::FrameDump dump;
  while (Clock::now() < until) {
    if (window::ReadFrameDump(dumpPath, dump) && dump.presented &&
        (dump.running != 0) == wantRunning)
      return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int bandSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const bool hook = argc > 2 && std::string(argv[2]) == "hook";
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "window_cpu_figure: needs an X display in DISPLAY\n");
    return 2;
  }
  const std::string dir = window_test::MakeScratchFolder("glowbug-window-cpu");
  if (dir.empty()) return 2;
  const std::string dumpPath = dir + "/frame";
  const std::string errPath = dir + "/stderr";
  int code = 0;
  {
    window_test::EnvironmentChanges environment;
    if (hook) environment.push_back({window::FrameDumpVariable, dumpPath});
    const auto started = Clock::now();
    window_test::Child child(GLOWBUG_WINDOW_PATH, environment, errPath);
    std::printf("%s%s\n", GLOWBUG_WINDOW_PATH, hook ? " with the test hook" : "");
    if (hook) {
      // The hook writes its file at the first present.
      while (access(dumpPath.c_str(), F_OK) != 0 && Clock::now() - started < 15s)
        std::this_thread::sleep_for(500us);
      std::printf("first picture %.1f ms after the start\n",
                  std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    window_test::XDisplay x;
    uint32_t window = 0;
    if (child.Started() && Await(dumpPath, hook, true, 15s, 1000ms))
      window = x.Open() ? x.WindowOf(child.pid()) : 0;
    if (window == 0) {
      std::fprintf(stderr, "window_cpu_figure: no window: %s%s\n", child.error().c_str(),
                   window_test::ReadText(errPath).c_str());
      code = 1;
    } else {
      // Past the start-up, well into the band.
      std::this_thread::sleep_for(1s);
      const Sample bandStart = Take(child.pid(), dumpPath);
      std::this_thread::sleep_for(std::chrono::seconds(bandSeconds));
      const Sample bandEnd = Take(child.pid(), dumpPath);
      Print("band", bandStart, bandEnd, hook);
      std::printf("during the band: %s resident (at most %s), %s threads\n",
                  StatusField(child.pid(), "VmRSS").c_str(),
                  StatusField(child.pid(), "VmHWM").c_str(),
                  StatusField(child.pid(), "Threads").c_str());

      window_test::PressKey(window, "space");
      const Sample wipeStart = Take(child.pid(), dumpPath);
      // 325 steps of 10 ms.
      Await(dumpPath, hook, false, 30s, 3200ms);
      const Sample wipeEnd = Take(child.pid(), dumpPath);
      Print("wipe", wipeStart, wipeEnd, hook);

      std::this_thread::sleep_for(1s);
      const Sample endStart = Take(child.pid(), dumpPath);
      std::this_thread::sleep_for(5s);
      const Sample endEnd = Take(child.pid(), dumpPath);
      Print("end screen", endStart, endEnd, hook);

      window_test::PressKey(window, "space");
      const auto exit = child.Wait(5s);
      std::printf("exit code %d\n", exit ? *exit : -1);
      if (!exit || *exit != 0) std::printf("%s", window_test::ReadText(errPath).c_str());
    }
  }
  std::remove(dumpPath.c_str());
  std::remove(errPath.c_str());
  rmdir(dir.c_str());
  return code;
}
