// A whole run through glowbug-trace, read as the show sees it: the band's frames (its 28 ms
// waits), the wipe's steps (its 10 ms waits) and the copies, port reads and service calls
// between them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/trace_run.h"

namespace show_test {

constexpr int FrameMs = 28;
constexpr int StepMs = 10;

struct Far {
  uint16_t segment, offset;
};
// "b800:0fa0".
Far ParseFar(const std::string& text);

struct ShowTrace {
  testing_support::TraceRun run;
  std::vector<size_t> frames;  // event index of every 28 ms wait, frame 1 first
  std::vector<size_t> steps;   // event index of every 10 ms wait
  size_t bandFlush = 0;        // the first INT 21h AX=0C02: the band's own flush
  size_t sequenceFlush = 0;    // the second one, after the wipe

  const nlohmann::json& Event(size_t index) const { return run.events.at(index); }
  // The 8192 video bytes a wait or the exit event carries (--vram).
  std::vector<uint8_t> Video(size_t index) const;
  std::vector<uint8_t> FrameVideo(int frame) const { return Video(frames.at(frame - 1)); }
};

// Runs glowbug-trace with `arguments` and sorts its events.
ShowTrace RunShow(const std::vector<std::string>& arguments);

bool IsInterrupt(const nlohmann::json& e, const std::string& vector, const std::string& ax);
bool IsCursorOff(const nlohmann::json& e);

// FNV-1a, 64 bits.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes);

}  // namespace show_test

namespace show_test {

// The key of the whole show that the frame table, the wipe and the golden hashes are read
// from: A at 12000 ms, in frame 429, so that one whole cycle and the start of the next are
// drawn before the wipe.
constexpr int WholeShowKeyMs = 12000;
constexpr int WholeShowFrames = 429;
// One run for all the tests that read it, with every wait's video bytes.
const ShowTrace& WholeShow();

}  // namespace show_test
