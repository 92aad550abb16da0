// The program's constant data as the software PC loads it with the program: the logo, the
// scroll text, the title character set, ScrollRows and the credit lines. A show of other art
// is this program with these bytes in place of the built-in ones.
//
// Why the machine holds them rather than the program's objects: the program declares its data
// const and never writes it, so writing another show into those objects would be undefined
// behaviour. Instead the machine keeps the loaded image's bytes in storage of its own and
// shows them at the objects' far addresses (Memory::Load), as DOS shows a program the image it
// loaded; the program reads its data only through those addresses (copies, the font load, a
// peek), so what it reads is the machine's.
#pragma once

#include <array>
#include <cstdint>

#include "assets/assets.h"
#include "loader/credit_lines.h"

namespace pc {

struct ProgramData {
  std::array<uint8_t, LogoBytes> logo{};
  std::array<uint8_t, ScrollTextBytes> scrollText{};
  std::array<uint8_t, FontBytes> titleFont{};
  int16_t scrollRows = 0;
  std::array<std::array<char, CreditLineBytes>, CreditLineCount> creditLines{};
};

// The program's own data: the built-in show.
ProgramData BuiltInProgramData();

}  // namespace pc
