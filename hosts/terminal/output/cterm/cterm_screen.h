// The show in CTerm (SyncTERM's terminal) as a VGA shows it: the text cells in code page 437
// whatever the locale, drawn in the program's own character sets, which CTerm loads into its
// font slots from the host (DCS CTerm:Font:slot:base64 ST) and selects (CSI 0 ; slot SP D).
// The set in force follows plane 2 as the VGA's picture does: each new one goes into a slot
// of its own and the whole screen is written again in it; one seen before is only selected.
// Wrapping is off so that the bottom-right cell does not scroll (CSI ? 7 l), and where the
// VGA's blink is off (iCE colours) the blink bit is the bright background (CSI ? 33 h). The
// VGA's colours, where they are not the BIOS's, are CTerm's 16 palette entries (OSC 4, in
// ANSI order), so that its SGR colours show them exactly. The end puts back font 0, CTerm's
// own palette (OSC 104) and every mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/output/text_screen.h"
#include "render/palette.h"

namespace terminal {

// The slots CTerm leaves to the host's fonts.
constexpr int FirstFreeFontSlot = 46, LastFontSlot = 255;
// The bytes of an 8x16 set as CTerm takes it: 16 rows of each of 256 glyphs.
constexpr size_t CtermFontBytes = 4096;

// What a show asks of the terminal beyond its cells.
struct CtermLook {
  // The show's attribute bit 7 is the bright background, not blink, whatever the VGA's bit.
  bool iceColours = false;
};

// OSC 4 for CTerm's 16 palette entries with the VGA colours of `palette`.
std::string CtermPaletteBytes(const render::Palette& palette);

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
  // The blink bit's meaning and the palette, as the VGA has them.
  void FollowLook(const pc::Machine& machine, std::string& out);

  CtermLook look_;
  // The modes are set (after the start, a stop, a notice: again).
  bool modesSet_ = false;
  bool ice_ = false;  // CSI ? 33 h is in force
  // CTerm shows `palette_` in place of its own palette; known false after an invalidation.
  bool paletteSet_ = false, paletteKnown_ = true;
  render::Palette palette_ = render::DefaultPalette();
  struct Slot {
    int number;
    std::array<uint8_t, CtermFontBytes> glyphs;
  };
  std::vector<Slot> loaded_;
  int selected_ = -1;  // the slot in force; -1 CTerm's own font 0
};

}  // namespace terminal
