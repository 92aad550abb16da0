// The show's pictures as the rasterizer draws them from the model: the program run on the
// software PC with the virtual clock, a key going down at a given moment to end the band, and
// the 720x400 palette picture of every wait handed to a callback with the wait's length
// (28 ms a band frame, 10 ms a wipe step).
#pragma once

#include <cstdint>
#include <functional>

namespace terminal_fixtures {

using PictureAtWait =
    std::function<void(uint64_t us, uint32_t waitUs, const uint8_t* picture /*720x400*/)>;

// False if the program did not end within `limitMs`.
bool ForEachModelPicture(uint64_t keyAtMs, uint64_t limitMs, const PictureAtWait& atWait);

}  // namespace terminal_fixtures
