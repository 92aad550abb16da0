// The yardstick: every changed cell written with a cursor move where the cursor is not
// already there and its attributes where they differ from the last ones written. No row
// shifts, no insert-lines, no bridging of gaps.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/terminal_text/colour_model.h"

namespace bench {

class PlainEncoder {
 public:
  explicit PlainEncoder(terminal::ColourDepth depth) : depth_(depth) {}
  void Encode(const uint8_t* page, std::string& out);

 private:
  terminal::ColourDepth depth_;
  std::array<uint8_t, 4000> last_{};
  bool first_ = true;
};

}  // namespace bench
