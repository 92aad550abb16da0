// When a key's bytes may reach the port. The band reads the port once a frame (its 28 ms
// delay), so a key that goes down and comes up within one frame (xdotool key, a remote desktop, a
// scripted tap) would never be seen down; a PC user's key stays down longer than that. A release
// reaches the port no sooner than two frames after its press, and nothing overtakes a byte held
// back this way, so that the keys keep their order.
#pragma once

#include <array>
#include <cstdint>

namespace keys {

class KeyHold {
 public:
  // Two of the band's 28 ms frames; the terminal host, which never learns a release, holds
  // its keys 100 ms.
  static constexpr uint64_t HoldUs = 56000;

  // The moment the bytes of `usage` going down (or repeating) at `nowUs` reach the port.
  uint64_t Down(uint16_t usage, uint64_t nowUs);
  // The moment the bytes of `usage` coming up at `nowUs` reach the port.
  uint64_t Up(uint16_t usage, uint64_t nowUs);

 private:
  uint64_t After(uint64_t us);

  static constexpr int Usages = 256;
  std::array<bool, Usages> down_{};
  std::array<uint64_t, Usages> pressedAt_{};
  uint64_t last_ = 0;  // the latest moment given out
};

}  // namespace keys
