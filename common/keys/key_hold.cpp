#include "common/keys/key_hold.h"

#include <algorithm>

namespace keys {

uint64_t KeyHold::After(uint64_t us) {
  // Nothing is held back longer than HoldUs; a moment further ahead belongs to a clock that
  // has since been set back (the page's, after a stall), and the keys follow the clock.
  last_ = last_ > us + HoldUs ? us : std::max(last_, us);
  return last_;
}

uint64_t KeyHold::Down(uint16_t usage, uint64_t nowUs) {
  const uint64_t at = After(nowUs);
  // A typematic repeat keeps the moment the key first went down.
  if (usage < Usages && !down_[usage]) {
    down_[usage] = true;
    pressedAt_[usage] = at;
  }
  return at;
}

uint64_t KeyHold::Up(uint16_t usage, uint64_t nowUs) {
  if (usage >= Usages || !down_[usage]) return After(nowUs);
  down_[usage] = false;
  const uint64_t pressed = std::min(pressedAt_[usage], nowUs);
  return After(std::max(nowUs, pressed + HoldUs));
}

}  // namespace keys
