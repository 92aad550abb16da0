// A show: the program's constant data for one set of art (the logo, the laid-out banner, the
// title character set, the band's rows) and its credit lines, exactly the bytes the program
// holds at those places. The built-in show is the program's own data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "loader/credit_lines.h"
#include "platform/pc/machine.h"

namespace show {

struct Show {
  std::array<uint8_t, LogoBytes> logo{};
  std::array<uint8_t, ScrollTextBytes> scrollText{};
  std::array<uint8_t, FontBytes> titleFont{};
  int16_t scrollRows = 3;
  std::array<std::array<char, CreditLineBytes>, CreditLineCount> creditLines{};
  // ShowLook: the flags (LookPalette, LookIceColours, LookEightDots) and the 16 colours.
  std::array<uint8_t, ShowLookBytes> look{};
  // What the tools say once on standard error about the show (bright backgrounds that will
  // blink, colours made nearer), one line each, without the program's name.
  std::vector<std::string> notes;
};

Show BuiltInShow();

// The show's bytes as the program's objects, for pc::Config::image.
std::vector<pc::LoadedObject> ProgramImage(const Show& show);

// A software PC's configuration that runs the program with the show's data.
pc::Config ShowConfig(const Show& show, pc::Config config = {});

}  // namespace show
