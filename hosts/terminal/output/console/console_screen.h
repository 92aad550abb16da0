// The show on a Linux virtual console in text mode, as a VGA shows it: text cells drawn
// through the console's direct-to-font range while the console holds the program's character
// set, which follows plane 2; the console's own font wherever the program shows its ordinary
// set. A console that refuses the program's font gets the plain text cells from then on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/output/console/linux_console.h"
#include "hosts/terminal/output/text_screen.h"
#include "hosts/terminal/tty/tty.h"

namespace terminal {

class ConsoleScreen final : public TextScreen {
 public:
  ConsoleScreen(const EncoderTraits& traits, LinuxConsole& console, const Tty& tty);

  void Present(const pc::Machine& machine, std::string& out) override;
  // The console's own font and colours back.
  void Remove(std::string& out) override;
  void Describe(std::string& report) const override;
  std::string Notice() const override { return notice_ + restoreNotice_; }
  bool KeptTheShowsFont() const override { return keptTheShowsFont_; }

 private:
  // The console's font follows plane 2: the program's set, or the console's own for the
  // ordinary one.
  void FollowCharacterSet(const pc::Machine& machine);
  void DrawDirect(bool direct);
  // The console's colour map follows the DAC while it holds the program's font.
  void FollowColours(const pc::Machine& machine);

  LinuxConsole* console_;
  const Tty& tty_;
  int programWidth_ = 0;
  // The glyphs the console holds while it shows the program's font.
  std::vector<uint8_t> programGlyphs_;
  // Why the console was given up during the run, said once the terminal is restored.
  std::string notice_;
  // What the console was left with when it refused its own font back.
  std::string restoreNotice_;
  bool keptTheShowsFont_ = false;
  // The colour map the console holds while it has the program's font.
  ColourMap colours_{};
};

}  // namespace terminal
