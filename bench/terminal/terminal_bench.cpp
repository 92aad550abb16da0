// Prints what the terminal encoder costs: bytes per band frame (mean, max), per 400-frame
// cycle and per wipe, encode time per frame, for 24-bit, 256 and 16 colours, next to the
// plain changed-cells encoder on the same frames; and the CPU the host takes while the band
// runs. The frames are the show's own, recorded by glowbug-trace: a key at 24 s ends the band,
// the first 400 band frames are one whole cycle, and the wipe follows. And how soon the first
// frame follows CTerm's answer, glowbug run as a door on a socket pair. And the same frames in
// a show's own look (its colours, iCE colours) beside mode 3's.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/program_in_pty.h"
#include "bench/terminal/plain_encoder.h"
#include "common/terminal_text/frame_encoder.h"
#include "hosts/terminal/output/cterm/cterm_screen.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/tty/tty.h"
#include "loader/scroll_band.h"
#include "platform/pc/machine.h"
#include "platform/runtime/runtime.h"

namespace {

using terminal::ColourDepth;
using Page = std::array<uint8_t, 4000>;

struct Frames {
  std::vector<Page> band;  // one 400-frame cycle, from its first frame
  std::vector<Page> wipe;
};

int HexDigit(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The 28 ms and 10 ms waits of a recorded run: the band's frames and the wipe's steps.
bool RecordedFrames(Frames& frames) {
  const std::string command =
      std::string(GLOWBUG_TRACE_PATH) + " --vram --key 24000:1c --limit 60000";
  FILE* trace = popen(command.c_str(), "r");
  if (trace == nullptr) return false;
  std::string line;
  char chunk[65536];
  while (fgets(chunk, sizeof chunk, trace) != nullptr) {
    line += chunk;
    if (line.empty() || line.back() != '\n') continue;
    const bool band = line.find("\"ev\":\"wait\"") != std::string::npos &&
                      line.find("\"ms\":28,") != std::string::npos;
    const bool wipe = line.find("\"ev\":\"wait\"") != std::string::npos &&
                      line.find("\"ms\":10,") != std::string::npos;
    const size_t at = line.find("\"vram\":\"");
    if ((band || wipe) && at != std::string::npos && line.size() > at + 8 + 8000) {
      Page page;
      for (size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<uint8_t>(HexDigit(line[at + 8 + 2 * i]) << 4 |
                                       HexDigit(line[at + 9 + 2 * i]));
      (band ? frames.band : frames.wipe).push_back(page);
    }
    line.clear();
  }
  const int status = pclose(trace);
  if (status != 0 || frames.band.size() < 400 || frames.wipe.size() != 325) return false;
  frames.band.resize(400);
  return true;
}

struct Figures {
  double meanBytes = 0;
  size_t maxBytes = 0, cycleBytes = 0, wipeBytes = 0, unchangedBytes = 0;
  double microsPerFrame = 0;
};

template <typename Encode>
Figures Measure(const Frames& frames, Encode&& makeAndEncode) {
  Figures f;
  // Bytes: the cycle after a first full picture of its last frame, as a running show has.
  {
    auto encode = makeAndEncode();
    std::string out;
    encode(frames.band.back(), out);
    for (const Page& page : frames.band) {
      out.clear();
      encode(page, out);
      f.cycleBytes += out.size();
      f.maxBytes = std::max(f.maxBytes, out.size());
    }
    out.clear();
    encode(frames.band.back(), out);
    f.unchangedBytes = out.size();
    for (const Page& page : frames.wipe) {
      out.clear();
      encode(page, out);
      f.wipeBytes += out.size();
    }
    f.meanBytes = static_cast<double>(f.cycleBytes) / static_cast<double>(frames.band.size());
  }
  // Time: the best of several passes over the cycle.
  double best = 1e18;
  for (int pass = 0; pass < 15; ++pass) {
    auto encode = makeAndEncode();
    std::string out;
    out.reserve(1 << 16);
    encode(frames.band.back(), out);
    const auto start = std::chrono::steady_clock::now();
    for (const Page& page : frames.band) {
      out.clear();
      encode(page, out);
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, us / static_cast<double>(frames.band.size()));
  }
  f.microsPerFrame = best;
  return f;
}

const char* DepthName(ColourDepth d) {
  return d == ColourDepth::Direct24 ? "24-bit" : d == ColourDepth::Palette256 ? "256" : "16";
}

// The master side of a pty drained in the background, so that the host's writes go through.
struct DrainedPty {
  int master = -1, slave = -1;
  std::atomic<bool> stop{false};
  std::thread drain;
  DrainedPty() {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    openpty(&master, &slave, nullptr, nullptr, &ws);
    drain = std::thread([this] {
      char buffer[65536];
      while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
      }
    });
  }
  ~DrainedPty() {
    stop = true;
    drain.join();
    close(master);
  }
};

double ThreadCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The host itself, presenting the band's frames and sleeping through its 28 ms waits on the
// real clock, as glowbug does; only the program is left out (it copies 4480 bytes a frame).
double HostCpuPercent(const Frames& frames, double seconds) {
  DrainedPty pty;
  terminal::Tty tty;
  tty.Adopt(pty.slave);
  terminal::TerminfoFacts facts;
  facts.colour.colorterm = "truecolor";
  facts.bce = facts.blink = true;
  terminal::TerminalHost host(tty, facts);
  pc::Config config;
  config.clock = pc::Clock::Kind::Real;
  pc::Machine machine(config);
  machine.SetHost(&host);
  machine.Attach();
  const double cpu0 = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  size_t frame = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
         seconds) {
    const Page& page = frames.band[frame++ % frames.band.size()];
    for (uint16_t i = 0; i < page.size(); ++i) machine.memory().Write(FarPtr{0xB800, i}, page[i]);
    Delay(FrameDelayMs);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 100.0 * (ThreadCpuSeconds() - cpu0) / wall;
}

// glowbug itself in a pty, and beside it at the same time the floor (a program that only
// waits and writes a frame as often): their CPU over `seconds` of the band, after time to
// settle. Negative when either did not run all along.
struct CpuShares {
  double glowbug = -1, floor = -1;
};

CpuShares BandCpuShares(double seconds) {
  bench::ProgramInPty glowbug(GLOWBUG_PATH), floor(GLOWBUG_FRAME_FLOOR_PATH);
  if (!glowbug.Started() || !floor.Started()) return {};
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double g0 = glowbug.CpuSeconds(), f0 = floor.CpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double g1 = glowbug.CpuSeconds(), f1 = floor.CpuSeconds();
  if (!glowbug.Running() || !floor.Running() || g0 < 0 || g1 < 0 || f0 < 0 || f1 < 0) return {};
  return {100.0 * (g1 - g0) / seconds, 100.0 * (f1 - f0) / seconds};
}

// Milliseconds from CTerm's answer to the first frame's first bytes (its font), glowbug run
// as a door on a socket pair; negative when it did not come within 2 s.
double FirstFrameAfterCtermAnswerMs() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pair[1], 0);
    dup2(pair[1], 1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2);
    execl(GLOWBUG_PATH, GLOWBUG_PATH, "--door", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pair[1]);
  using Clock = std::chrono::steady_clock;
  std::string seen;
  Clock::time_point answered{};
  bool asked = false;
  double ms = -1;
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(2)) {
    pollfd p{pair[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(pair[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    if (!asked && seen.find("\x1b[c") != std::string::npos) {
      asked = true;
      seen.clear();
      answered = Clock::now();
      constexpr char Answer[] = "\x1b[=67;84;101;114;109;1;332c";
      if (write(pair[0], Answer, sizeof Answer - 1) < 0) break;
    } else if (asked && seen.find("CTerm:Font:") != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - answered).count();
      break;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(pair[0]);
  return ms;
}

}  // namespace

int main() {
  Frames frames;
  if (!RecordedFrames(frames)) {
    std::fprintf(stderr,
                 "terminal_bench: glowbug-trace gave no whole run (%zu band frames, %zu wipe "
                 "steps)\n",
                 frames.band.size(), frames.wipe.size());
    return 1;
  }
  std::printf(
      "Frames: the show's own (glowbug-trace): %zu band frames (one cycle), %zu wipe "
      "steps\n\n",
      frames.band.size(), frames.wipe.size());
  std::printf("%-7s %-8s %10s %9s %11s %11s %9s %11s\n", "colours", "encoder", "mean B/fr",
              "max B/fr", "B/cycle", "B/wipe", "us/frame", "unchanged B");
  for (ColourDepth depth : {ColourDepth::Direct24, ColourDepth::Palette256, ColourDepth::Ansi16}) {
    terminal::EncoderTraits traits;
    traits.depth = depth;
    const Figures ours = Measure(frames, [&] {
      auto encoder = std::make_shared<terminal::FrameEncoder>(traits);
      return [encoder](const Page& p, std::string& out) {
        encoder->Encode(p.data(), terminal::ScreenCursor{}, out);
      };
    });
    terminal::EncoderTraits noInsert = traits;
    noInsert.verticalShift = false;
    const Figures withoutInsert = Measure(frames, [&] {
      auto encoder = std::make_shared<terminal::FrameEncoder>(noInsert);
      return [encoder](const Page& p, std::string& out) {
        encoder->Encode(p.data(), terminal::ScreenCursor{}, out);
      };
    });
    const Figures plain = Measure(frames, [&] {
      auto encoder = std::make_shared<bench::PlainEncoder>(depth);
      return [encoder](const Page& p, std::string& out) { encoder->Encode(p.data(), out); };
    });
    auto row = [&](const char* name, const Figures& f) {
      std::printf("%-7s %-8s %10.1f %9zu %11zu %11zu %9.2f %11zu\n", DepthName(depth), name,
                  f.meanBytes, f.maxBytes, f.cycleBytes, f.wipeBytes, f.microsPerFrame,
                  f.unchangedBytes);
    };
    row("glowbug", ours);
    row("plain", plain);
    std::printf(
        "%-7s ratio    plain/glowbug: cycle %.1fx, wipe %.1fx; wipe without "
        "insert-line %zu B (%.1fx more)\n\n",
        DepthName(depth), static_cast<double>(plain.cycleBytes) / ours.cycleBytes,
        static_cast<double>(plain.wipeBytes) / ours.wipeBytes, withoutInsert.wipeBytes,
        static_cast<double>(withoutInsert.wipeBytes) / ours.wipeBytes);
  }
  // The other three renderings: a locale out of UTF-8 (7-bit bytes, xterm's line drawing, 16
  // colours), NO_COLOR (the terminal's own colours with bold, dim and reverse) and CTerm (code
  // page 437 bytes, its sticky intensity and blink bits).
  terminal::EncoderTraits sevenBit;
  sevenBit.depth = ColourDepth::Ansi16;
  sevenBit.utf8 = false;
  sevenBit.lineDrawing = terminal::LineDrawingFrom(
      "\x1b(0", "\x1b(B", "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
  terminal::EncoderTraits monochrome;
  monochrome.monochrome = true;
  monochrome.bce = false;
  for (const auto& [name, traits] :
       {std::pair{"7-bit", sevenBit}, std::pair{"mono", monochrome},
        std::pair{"CTerm", terminal::CtermTraits(terminal::CtermLook{})}}) {
    const Figures f = Measure(frames, [&] {
      auto encoder = std::make_shared<terminal::FrameEncoder>(traits);
      return [encoder](const Page& p, std::string& out) {
        encoder->Encode(p.data(), terminal::ScreenCursor{}, out);
      };
    });
    std::printf("%-7s %-8s %10.1f %9zu %11zu %11zu %9.2f %11zu\n", name, "glowbug", f.meanBytes,
                f.maxBytes, f.cycleBytes, f.wipeBytes, f.microsPerFrame, f.unchangedBytes);
  }
  // A show's own look on the same frames: sixteen colours of its own in the DAC and the blink
  // off (iCE colours), against the same frames in mode 3's colours with the blink on.
  render::Palette own{};
  for (int i = 0; i < 16; ++i)
    own[static_cast<size_t>(i)] =
        render::Rgb{static_cast<uint8_t>(17 * i), static_cast<uint8_t>(255 - 13 * i),
                    static_cast<uint8_t>((97 * i) % 256)};
  std::printf("\nA look (own colours, iCE colours) on the same frames, B/frame mean and max:\n");
  auto ofDepth = [](ColourDepth depth) {
    terminal::EncoderTraits t;
    t.depth = depth;
    return t;
  };
  for (const auto& [name, traits] :
       {std::pair{"24-bit", ofDepth(ColourDepth::Direct24)},
        std::pair{"256", ofDepth(ColourDepth::Palette256)},
        std::pair{"16", ofDepth(ColourDepth::Ansi16)},
        std::pair{"CTerm", terminal::CtermTraits(terminal::CtermLook{})}}) {
    Figures shown[2];
    for (int look = 0; look < 2; ++look)
      shown[look] = Measure(frames, [&] {
        auto encoder = std::make_shared<terminal::FrameEncoder>(traits);
        if (look == 1) encoder->SetLook(own, false);
        return [encoder](const Page& p, std::string& out) {
          encoder->Encode(p.data(), terminal::ScreenCursor{}, out);
        };
      });
    std::printf("%-7s mode 3's look %8.1f %6zu   the show's look %8.1f %6zu\n", name,
                shown[0].meanBytes, shown[0].maxBytes, shown[1].meanBytes, shown[1].maxBytes);
  }
  std::printf(
      "\nSynchronized output, where the terminal has it, adds 16 bytes to each frame "
      "that changes.\n\n");
  const double host = HostCpuPercent(frames, 5.0);
  std::printf(
      "CPU of the host while the band runs (5 s, 24-bit, into a pty): %.2f %% of a "
      "core\n",
      host);
  std::vector<double> first;
  for (int run = 0; run < 20; ++run) {
    const double ms = FirstFrameAfterCtermAnswerMs();
    if (ms >= 0) first.push_back(ms);
  }
  if (!first.empty()) {
    std::sort(first.begin(), first.end());
    std::printf(
        "First frame after CTerm's answer (glowbug --door, %zu runs): median %.2f ms, max "
        "%.2f ms\n",
        first.size(), first[first.size() / 2], first.back());
  } else {
    std::fprintf(stderr, "terminal_bench: no first frame after CTerm's answer\n");
  }
  const CpuShares cpu = BandCpuShares(10.0);
  if (cpu.glowbug < 0) {
    std::fprintf(stderr, "terminal_bench: glowbug did not run its band in the pty\n");
    return 1;
  }
  std::printf("CPU of glowbug itself while its band runs (10 s, in a pty): %.3f %% of a core\n",
              cpu.glowbug);
  std::printf(
      "CPU of the floor at the same time (a wait and a 46-byte write each 28 ms): %.3f %% of "
      "a core\n",
      cpu.floor);
  return 0;
}
