// The packed form GLOWBUG.COM's unpacker reads: LZ77 with Elias-gamma lengths and offsets in
// one stream of bits and bytes, made with an optimal parse.
//
// The stream, as the 8086 decoder (platform/dos/unpacker.S) takes it:
// - Bits come MSB first out of bit bytes. A bit byte is taken from the stream at the moment a
//   bit is wanted and the last one is used up; literals and offsets' low bytes are taken at
//   the moment they are wanted. So bytes of both kinds lie in the stream in the order they are
//   read.
// - gamma(v), v >= 1: for each bit of v below its top one, from the high end, a 1 and that
//   bit; then a 0. gamma(1) is one bit, gamma(2..3) three, gamma(4..7) five.
// - An item after a match (and at the start): 0 a literal run, 1 a new match.
//   An item after a literal run: 1 a match at the last offset again, 0 a new match.
// - A literal run: gamma(count), then the count bytes.
// - A new match: gamma(high) with high = (offset - 1) / 256 + 1, from 1 to 255; the byte
//   (offset - 1) % 256; gamma(length - 1), length >= 2. High 256 ends the stream.
// - A match at the last offset: gamma(length), length >= 1.
// - The match copies byte by byte from offset bytes back, so that it may overlap itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pack {

// The longest match and literal run: the decoder counts them in a 16-bit register.
constexpr uint32_t LzMaxRun = 0xFFFF;
// The farthest offset: high 255 with low byte 255.
constexpr uint32_t LzMaxOffset = 255 * 256;

// `input` packed; false when it cannot be (a literal run longer than LzMaxRun with no match to
// break it, only in more than 64 KiB of data with no repeated pair of bytes in reach).
bool LzPack(const std::vector<uint8_t>& input, std::vector<uint8_t>& packed);

// The decoder of unpacker.S, step for step: false for a stream that reads past its end,
// refers before the start of the output or makes more than `limit` bytes.
bool LzUnpack(const std::vector<uint8_t>& packed, size_t limit, std::vector<uint8_t>& output);

}  // namespace pack
