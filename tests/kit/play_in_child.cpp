/*
 * Forks a child that plays the show on a virtual clock and sends what it captured back through a
 * pipe. The host's wait callback tells band frames from wipe steps only by the length of the wait,
 * and counts each kind from 1. Captures gather in memory as records of tag, size and bytes, and
 * are written once the run has ended or thrown. The parent reads to end of file, reaps the child,
 * then sorts the records by tag into a Played.
 */
#include "tests/kit/play_in_child.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <exception>

#include "common/show/show_reader.h"
#include "platform/pc/key_gestures.h"
#include "platform/pc/machine.h"
#include "platform/pc/virtual_clock_host.h"
#include "platform/platform.h"

namespace kit_test {

namespace {

constexpr uint32_t BandFrameUs = 28000;
constexpr uint32_t WipeStepUs = 10000;
// Added to the step so wipe records stay apart from band frames: step 3 travels as 1048579. Frame
// numbers must stay below this value, and negative tags mark the single records.
constexpr int WipeTag = 1 << 20;

}  // namespace

// Runs the show in a child process (a process runs the program once) and reads back the
// screens of `frames` and the end.
Played PlayInChild(const command_line::ShowFiles& files, const PlayPlan& plan) {
  const std::vector<int>& frames = plan.frames;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::vector<uint8_t> out;
    const auto put = [&out](const uint8_t* bytes, uint32_t size, int tag) {
      for (const int32_t word : {tag, static_cast<int32_t>(size)})
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(&word),
                   reinterpret_cast<const uint8_t*>(&word) + 4);
      out.insert(out.end(), bytes, bytes + size);
    };
    try {
      const show::Show show = show::ReadShow(files);
      pc::Machine machine(show::ShowConfig(show));
      for (const auto& [ms, code] : plan.keysAtMs)
        pc::QueueKeyPress(machine, pc::When{ms, false}, code);
      int frame = 0, wipeStep = 0;
      pc::VirtualClockHost host(600000000ull, [&](pc::Machine& m, uint32_t us) {
        if (us == WipeStepUs) {
          ++wipeStep;
          for (const int wanted : plan.wipeSteps)
            if (wanted == wipeStep) put(m.TextPage(), 4000, WipeTag + wipeStep);
        }
        if (us != BandFrameUs) return;
        ++frame;
        // Both conditions feed one flag, so a frame asked for twice is still sent once.
        bool keep = frame <= plan.keepFramesUpTo;
        for (const int wanted : frames) keep = keep || wanted == frame;
        if (keep) put(m.TextPage(), 4000, frame);
        if (frame == 1) put(m.vga().plane2.data(), 256 * 32, -2);
        // Frames start at 1, so a keyAfterFrame of 0 never matches. The clock's microseconds
        // become milliseconds plus one, which puts the key after the present moment: at 28000 us
        // it is due at 29 ms.
        if (frame == plan.keyAfterFrame)
          pc::QueueKeyPress(m, pc::When{m.Now() / 1000 + 1, false}, 0x39);
      });
      const std::optional<int> code = host.Run(machine, RunProcess);
      put(machine.TextPage(), 4000, -1);
      put(machine.vga().plane2.data(), 256 * 32, -5);
      const int32_t exit = code ? *code : -1;
      put(reinterpret_cast<const uint8_t*>(&exit), 4, -3);
    } catch (const std::exception& error) {
      // Records gathered before the exception are still sent. No exit record follows, so exitCode
      // keeps its -1.
      put(reinterpret_cast<const uint8_t*>(error.what()),
          static_cast<uint32_t>(std::strlen(error.what())), -4);
    }
    // A pipe may take only part of the buffer at a time, hence the loop.
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = write(pipeEnds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // Leaves without the exit handlers and stdio buffers inherited from the test process, which
    // would otherwise run or flush twice.
    _exit(0);
  }
  // The parent's copy of the write end must go first, or read would never see end of file.
  close(pipeEnds[1]);
  std::vector<uint8_t> in;
  uint8_t buffer[65536];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    in.insert(in.end(), buffer, buffer + n);
  close(pipeEnds[0]);
  int status = 0;
  // Waiting comes after the reading: a child blocked on a full pipe could not exit.
  waitpid(child, &status, 0);
  Played played;
  // Each record is an 8-byte header and its data, so a screen advances this by 4008.
  for (size_t at = 0; at + 8 <= in.size();) {
    int32_t tag, size;
    std::memcpy(&tag, &in[at], 4);
    std::memcpy(&size, &in[at + 4], 4);
    std::vector<uint8_t> bytes(
        in.begin() + static_cast<std::ptrdiff_t>(at + 8),
        in.begin() + static_cast<std::ptrdiff_t>(at + 8 + static_cast<size_t>(size)));
    at += 8 + static_cast<size_t>(size);
    if (tag >= WipeTag) played.wipe[tag - WipeTag] = bytes;
    if (tag > 0 && tag < WipeTag) played.frames[tag] = bytes;
    if (tag == -1) played.end = bytes;
    if (tag == -2) played.titleFont = bytes;
    if (tag == -3) std::memcpy(&played.exitCode, bytes.data(), 4);
    if (tag == -5) played.endFont = bytes;
    if (tag == -4) ADD_FAILURE() << std::string(bytes.begin(), bytes.end());
  }
  return played;
}

}  // namespace kit_test
