// The Linux virtual console as the show's screen: the console takes the program's own
// character set and the VGA's colours, as the VGA does on DOS, and gives back its own.
//
// What it supports:
//   [x] detection: KDGETMODE answers KD_TEXT and KDFONTOP reads the font; anything else is
//       not a console for this (a pty, a console in graphics mode)
//   [x] the console's own font (up to 512 glyphs, up to 32x32 dots) and its colour map kept
//       at the start and put back on every way out, crash signals included
//   [x] the program's 256-glyph 8x16 sets, 9 dots wide with the VGA's line-graphics rule
//       where the console takes 9-dot fonts (framebuffer consoles), else 8 (vgacon, where the
//       VGA itself adds the ninth dot)
//   [x] the VGA's 16 default DAC colours through PIO_CMAP, in the console's ANSI order, and a
//       show's own while the console holds the program's font
//   [x] a console that refuses KDFONTOP (ENOSYS, EINVAL, EPERM): said why, left as found
//   [x] a console that refuses its own font back at the end (EBUSY): tried again, then said
//       what it kept and how to get its font back (setfont), exit code 1
//   [x] a stop (SIGTSTP): the console's own font and colours while stopped, the program's
//       again at the next frame after SIGCONT
//   [x] a VT in Unicode mode takes UTF-8 whatever the locale says (KDGKBMODE)
//   [ ] raw keyboard mode: never; keys come through the tty as on any terminal
//   [ ] switching VTs during the show: vgacon's font is the card's, shared by all VTs
//   [ ] 512-glyph program fonts: the program has 256 glyphs
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/output/console/console_font.h"

namespace terminal {

class LinuxConsole {
 public:
  enum class Found {
    Console,     // a VT in text mode that gave its font and colour map
    NotConsole,  // no VT, or one in graphics mode
    Refused,     // a VT that refuses its font operations (see why)
  };

  LinuxConsole() = default;
  ~LinuxConsole();
  LinuxConsole(const LinuxConsole&) = delete;
  LinuxConsole& operator=(const LinuxConsole&) = delete;

  // Reads the mode, the font and the colour map of the terminal `fd` and keeps them; a
  // font written back unchanged proves the console takes fonts. `why`: one line for a user.
  Found Open(int fd, std::string& why);

  // Loads 256 glyphs of 16 rows (glyph n at glyphs + n * stride) and the VGA's colours.
  // False, with the reason in `why`, when the console refuses; it then holds its own font.
  bool LoadProgramFont(const uint8_t* glyphs, int stride, std::string& why);
  // The console's own font and colour map, as found; a refused font is tried again a few
  // times. False, with RestoreFailure() saying what the console kept and how to get its
  // font back, when it is still refused.
  bool RestoreOwn();
  // The colour map while the program's font is loaded (the VGA's colours as the DAC has them
  // now); false when there is none or the console refuses it.
  bool LoadColours(const ColourMap& map);
  const std::string& RestoreFailure() const { return restoreFailure_; }
  bool programFontLoaded() const { return programFont_; }
  // The dot width of the program font loaded last (8 or 9), 0 before.
  int programWidth() const { return width_; }

 private:
  int fd_ = -1;
  bool programFont_ = false;
  int width_ = 0;
  bool nineRefused_ = false;
  std::string restoreFailure_;
  static constexpr int RestoreAttempts = 3;
};

// True when `fd` is a Linux virtual console, in whatever mode.
bool IsLinuxVt(int fd);
// True when the VT's keyboard is in Unicode mode, which unicode_start and the kernel's
// default set together with UTF-8 output: the VT's own character set, whatever the locale.
bool VtInUnicode(int fd);

// Puts back the font and colour map of the console opened last, with system calls only, as
// a signal handler may; nothing when no program font is loaded.
void EmergencyConsoleRestore();

}  // namespace terminal
