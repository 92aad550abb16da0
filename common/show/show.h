// A show: the program's constant data for one set of art (the logo, the laid-out banner, the
// title character set, the band's rows) and its credit lines, exactly the bytes the program
// holds at those places (the look in its own form: ImageLook). The built-in show is the
// program's own data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "loader/credit_lines.h"
#include "platform/pc/machine.h"

namespace show {

// A show's look as it carries it: the flags (LookPalette, LookIceColours, LookEightDots) and
// the 16 colours of 6-bit R, G, B in colour order.
constexpr size_t LookBytes = 1 + 16 * 3;

struct Show {
  std::array<uint8_t, LogoBytes> logo{};
  std::array<uint8_t, ScrollTextBytes> scrollText{};
  std::array<uint8_t, FontBytes> titleFont{};
  int16_t scrollRows = 3;
  std::array<std::array<char, CreditLineBytes>, CreditLineCount> creditLines{};
  std::array<uint8_t, LookBytes> look{};
  // What the tools say once on standard error about the show (bright backgrounds that will
  // blink, colours made nearer), one line each, without the program's name.
  std::vector<std::string> notes;
};

Show BuiltInShow();

// The look as the program's ShowLook holds it: the flags, then DAC registers 00h-3Fh with the
// 16 colours where mode 3's attribute map sends them and the BIOS's own in the rest, all zero
// without LookPalette; and back.
std::array<uint8_t, ShowLookBytes> ImageLook(const std::array<uint8_t, LookBytes>& look);
std::array<uint8_t, LookBytes> LookOfImage(const uint8_t (&image)[ShowLookBytes]);

// The show's bytes as the program's objects, for pc::Config::image.
std::vector<pc::LoadedObject> ProgramImage(const Show& show);

// A software PC's configuration that runs the program with the show's data.
pc::Config ShowConfig(const Show& show, pc::Config config = {});

}  // namespace show
