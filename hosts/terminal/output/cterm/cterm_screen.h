// The show in CTerm (SyncTERM's terminal) as a VGA shows it: the text cells in code page 437
// whatever the locale, drawn in the program's own character sets, which CTerm loads into its
// font slots from the host (DCS CTerm:Font:slot:base64 ST) and selects (CSI 0 ; slot SP D).
// The set in force follows plane 2 as the VGA's picture does: each new one goes into a slot
// of its own and the whole screen is written again in it; one seen before is only selected.
// Wrapping is off so that the bottom-right cell does not scroll (CSI ? 7 l). The blink bit
// and the colours follow the VGA too: while its blink is off (iCE colours) the bit is the
// bright background (CSI ? 33 h, and ? 35 h that nothing blinks), and a text colour the DAC shows
// otherwise than the BIOS's goes into CTerm's palette (OSC 4). The end puts back font 0, the
// palette and every mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/output/text_screen.h"

namespace terminal {

// The slots CTerm leaves to the host's fonts.
constexpr int FirstFreeFontSlot = 46, LastFontSlot = 255;
// The bytes of an 8x16 set as CTerm takes it: 16 rows of each of 256 glyphs.
constexpr size_t CtermFontBytes = 4096;

// What a show asks of the terminal beyond its cells.
struct CtermLook {
  // The show's attribute bit 7 is the bright background, not blink (at the start: from then
  // on the VGA's blink bit tells).
  bool iceColours = false;
};

// The encoder's traits for CTerm.
EncoderTraits CtermTraits(const CtermLook& look);

class CtermScreen final : public TextScreen {
 public:
  CtermScreen(const CtermLook& look, int columns, int rows);

  void Present(const pc::Machine& machine, std::string& out) override;
  void Invalidate() override;
  void Remove(std::string& out) override;
  void AppendRemovalBytes(std::string& out) const override;
  void Describe(std::string& report) const override;
  std::unique_ptr<ScreenOutput> Copy() const override;
  bool SameState(const ScreenOutput& other) const override;

 private:
  // The character set plane 2 holds, as CTerm takes it: loaded, or selected, and the
  // screen written again where it changed.
  void FollowCharacterSet(const pc::Machine& machine, std::string& out);
  // The VGA's blink bit as CSI ? 33 ; 35 h or l, the encoder's bit 7 with it.
  void FollowBlink(const pc::Machine& machine, std::string& out);
  // The 16 text colours as the DAC shows them, in CTerm's palette.
  void FollowColours(const pc::Machine& machine, std::string& out);

  CtermLook look_;
  // The modes are set (after the start, a stop, a notice: again).
  bool modesSet_ = false;
  bool iceShown_ = false;  // CSI ? 33 ; 35 h in force, as far as it is known
  bool iceKnown_ = false;
  bool everIce_ = false;  // for --verbose
  // The DAC values CTerm shows for the 16 text colours: its own palette stands for the BIOS's.
  std::array<uint8_t, 48> colours_{};
  struct Slot {
    int number;
    std::array<uint8_t, CtermFontBytes> glyphs;
  };
  std::vector<Slot> loaded_;
  int selected_ = -1;  // the slot in force; -1 CTerm's own font 0
};

}  // namespace terminal
