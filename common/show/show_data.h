// A show's bytes in one block, as a page carries them: the logo (4000), the scroll text
// (1920), the title set (4096), ScrollRows (a little-endian word), the four credit lines
// (4 x 80) and the look (49: Show::look, not the program's ShowLook), in that order, 10387
// bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/show/show.h"

namespace show {

constexpr size_t ShowDataBytes =
    LogoBytes + ScrollTextBytes + FontBytes + 2 + CreditLineCount * CreditLineBytes + LookBytes;

std::vector<uint8_t> ShowData(const Show& show);
// False when `data` is not a show's block: the wrong size, ScrollRows not 1 to 3, a credit
// line without its ending NUL, a look flag the program does not know.
bool ShowFromData(std::span<const uint8_t> data, Show& show);

bool SameData(const Show& a, const Show& b);

}  // namespace show
