/*
 * Turns a traced run's JSON events into indexes and bytes the tests can compare. RunShow makes one
 * pass over the events and stores positions, not copies, so Video decodes a screen only when a
 * test asks for it. WholeShow keeps one such run for sharing.
 */
#include "tests/show/show_trace.h"

#include <gtest/gtest.h>

namespace show_test {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Fields sit at fixed places, four hex digits each around the colon: "b800:0fa0" gives segment
// B800h and offset 4000.
Far ParseFar(const std::string& text) {
  return Far{static_cast<uint16_t>(std::stoul(text.substr(0, 4), nullptr, 16)),
             static_cast<uint16_t>(std::stoul(text.substr(5, 4), nullptr, 16))};
}

std::vector<uint8_t> ShowTrace::Video(size_t index) const {
  const nlohmann::json& e = Event(index);
  if (!e.contains("vram")) {
    ADD_FAILURE() << "event " << index << " carries no video bytes (run without --vram?)";
    return {};
  }
  const std::string& hex = e["vram"].get_ref<const std::string&>();
  std::vector<uint8_t> bytes(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
  return bytes;
}

// An absent field reads as "", so events of other kinds simply don't match.
bool IsInterrupt(const nlohmann::json& e, const std::string& vector, const std::string& ax) {
  return e.value("ev", "") == "int" && e.value("n", "") == vector && e.value("ax", "") == ax;
}

bool IsCursorOff(const nlohmann::json& e) {
  return IsInterrupt(e, "10", "0100") && e.value("cx", "") == "2607";
}

ShowTrace RunShow(const std::vector<std::string>& arguments) {
  ShowTrace show;
  show.run = testing_support::RunTrace(arguments);
  // Decides where a flush index goes: the first to bandFlush, a later one to sequenceFlush.
  int flushes = 0;
  for (size_t i = 0; i < show.run.events.size(); ++i) {
    const nlohmann::json& e = show.run.events[i];
    if (e.value("ev", "") == "wait") {
      const double ms = e.value("ms", 0.0);
      if (ms == FrameMs) show.frames.push_back(i);
      if (ms == StepMs) show.steps.push_back(i);
    } else if (IsInterrupt(e, "21", "0c02")) {
      (flushes++ == 0 ? show.bandFlush : show.sequenceFlush) = i;
    }
  }
  return show;
}

// The xor comes before the multiply, which wraps modulo 2^64; no bytes give the starting value.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace show_test

namespace show_test {

const ShowTrace& WholeShow() {
  // Runs on the first call only.
  static const ShowTrace show =
      RunShow({"--vram", "--key", std::to_string(WholeShowKeyMs) + ":1e"});
  return show;
}

}  // namespace show_test
