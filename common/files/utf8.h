// UTF-8 as Unicode defines it, strictly: what a message may show as text and what a credits
// file may hold.
#pragma once

#include <cstdint>

namespace files {

constexpr char32_t NotUtf8 = 0xFFFFFFFF;

// The code point of the UTF-8 sequence at `at`, or NotUtf8 where the bytes are not
// well-formed UTF-8: a stray continuation byte, a lead byte C0h, C1h or F5h-FFh, a sequence
// cut short, an overlong form (C1h 81h for "A"), a surrogate (U+D800-U+DFFF) or a code point
// past U+10FFFF. `length` is the bytes the sequence takes, or at a fault the bytes up to it
// (at least 1), so that a reader can go on after it.
char32_t DecodeUtf8(const uint8_t* at, const uint8_t* end, int& length);

}  // namespace files
