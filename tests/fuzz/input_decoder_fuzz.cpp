// libFuzzer: any bytes, in any slices, with pauses anywhere, give keystrokes a PC keyboard
// can send and never make the decoder hold more than one short sequence.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/terminal/input/input_decoder.h"
#include "hosts/terminal/input/key_timing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  terminal::InputDecoder decoder;
  terminal::KeyTiming timing;
  std::vector<terminal::Keystroke> keys;
  terminal::KeyBytes bytes;
  uint64_t now = 0;
  size_t i = 0;
  while (i < size) {
    // The first byte of each slice: its length, and whether a pause follows it.
    const size_t length = data[i] & 0x3F;
    const bool pause = (data[i] & 0x40) != 0;
    ++i;
    const size_t take = length < size - i ? length : size - i;
    decoder.Feed(data + i, take, keys);
    i += take;
    if (pause) decoder.Expire(keys);
    if (decoder.Holding() && pause) __builtin_trap();
    for (const terminal::Keystroke& k : keys) {
      const unsigned prefix = k.code >> 8;
      if ((k.code & 0x80) != 0 || (prefix != 0 && prefix != 0xE0)) __builtin_trap();
      if (k.character != 0 && k.code != terminal::CharacterKeyCode) __builtin_trap();
      timing.Arrive(k, now, bytes);
      now += 1000;
    }
    keys.clear();
    timing.Due(now, bytes);
    bytes.clear();
  }
  decoder.Expire(keys);
  if (decoder.Holding()) __builtin_trap();
  return 0;
}
