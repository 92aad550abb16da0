#include "hosts/terminal/output/cterm/cterm_screen.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "assets/assets.h"
#include "common/terminal_text/colour_model.h"
#include "hosts/terminal/output/picture/kitty_output.h"
#include "render/palette.h"

namespace terminal {

namespace {

// Wrapping off, control codes drawn behind a NUL (DoorWay mode).
constexpr std::string_view ModesOn = "\x1b[?7l\x1b[=255h";
// Every mode back as CTerm starts: font 0, wrapping, DoorWay mode off.
constexpr std::string_view ModesOff = "\x1b[0;0 D\x1b[?7h\x1b[=255l";

// CTerm numbers its palette as ANSI does (1 red), the bright half from 8.
int PaletteEntry(int vgaColour) {
  return AnsiColour(vgaColour & 7) + (vgaColour & 8);
}

std::array<uint8_t, 48> BiosColours() {
  std::array<uint8_t, 48> colours{};
  std::memcpy(colours.data(), render::DefaultDac, colours.size());
  return colours;
}

void AppendHex(std::string& out, uint8_t v) {
  constexpr char Digits[] = "0123456789abcdef";
  out += Digits[v >> 4];
  out += Digits[v & 15];
}

// The set plane 2 holds, 16 rows a glyph; before the program loads one (plane 2 is blank at
// power-on) the VGA's ordinary set, which a VGA BIOS has loaded by then.
std::array<uint8_t, CtermFontBytes> PlaneTwoSet(const pc::Vga& vga) {
  std::array<uint8_t, CtermFontBytes> glyphs{};
  bool blank = true;
  for (int g = 0; g < 256; ++g) {
    std::memcpy(&glyphs[static_cast<size_t>(16 * g)], vga.Glyph(g), 16);
    for (int row = 0; row < 16 && blank; ++row) blank = vga.Glyph(g)[row] == 0;
  }
  if (blank) std::memcpy(glyphs.data(), TextFont, CtermFontBytes);
  return glyphs;
}

// The glyphs a space can stand for: those that draw nothing, where the space itself does.
std::array<bool, 256> BlankGlyphs(const std::array<uint8_t, CtermFontBytes>& glyphs) {
  std::array<bool, 256> blank{};
  for (int g = 0; g < 256; ++g) {
    const uint8_t* rows = &glyphs[static_cast<size_t>(16 * g)];
    blank[g] = std::all_of(rows, rows + 16, [](uint8_t b) { return b == 0; });
  }
  if (!blank[0x20]) blank.fill(false);
  return blank;
}

}  // namespace

EncoderTraits CtermTraits(const CtermLook& look) {
  EncoderTraits t;
  t.cterm = true;
  t.iceColours = look.iceColours;
  t.depth = ColourDepth::Ansi16;
  // CTerm blinks, erases in the current attribute, and has no synchronized output.
  t.blink = true;
  t.bce = true;
  t.sync = false;
  t.utf8 = false;
  // Its CSI P clears from one column too far left (measured in SyncTERM 1.10a).
  t.shiftLosesNextToLast = true;
  return t;
}

CtermScreen::CtermScreen(const CtermLook& look, int columns, int rows)
    : TextScreen(CtermTraits(look), columns, rows), look_(look), colours_(BiosColours()) {}

void CtermScreen::Invalidate() {
  TextScreen::Invalidate();
  // Whatever showed meanwhile may have changed the modes; the font in force is chosen again.
  modesSet_ = false;
  iceKnown_ = false;
  selected_ = -1;
}

void CtermScreen::FollowBlink(const pc::Machine& machine, std::string& out) {
  const bool ice = !machine.vga().Blinking();
  if (iceKnown_ && iceShown_ == ice) return;
  // Every cell with bit 7 set changes meaning at once, as on the VGA: a new encoding draws
  // them all again. SyncTERM's ? 33 h gives the bright background but its glyph still
  // blinks (its manual says otherwise); ? 35 h stops the blinking, which a VGA without its
  // blink has none of anyway.
  out += ice ? "\x1b[?33;35h" : "\x1b[?33;35l";
  iceShown_ = ice;
  iceKnown_ = true;
  everIce_ = everIce_ || ice;
  if (look_.iceColours != ice) {
    look_.iceColours = ice;
    encoder_.SetTraits(CtermTraits(look_));
  }
}

void CtermScreen::FollowColours(const pc::Machine& machine, std::string& out) {
  const std::array<uint8_t, 48> want = machine.vga().TextColours();
  const std::array<uint8_t, 48> bios = BiosColours();
  for (int i = 0; i < 16; ++i) {
    const uint8_t* rgb = &want[static_cast<size_t>(3 * i)];
    uint8_t* shown = &colours_[static_cast<size_t>(3 * i)];
    if (std::memcmp(rgb, shown, 3) == 0) continue;
    // CTerm's own entry for a BIOS colour (its levels are 0, 84, 168, 255), put back with
    // OSC 104; another colour as the DAC's 6 bits widened to 8. A changed entry recolours
    // the cells already shown in it, as the DAC does.
    if (std::memcmp(rgb, &bios[static_cast<size_t>(3 * i)], 3) == 0) {
      out += "\x1b]104;" + std::to_string(PaletteEntry(i)) + "\x1b\\";
    } else {
      out += "\x1b]4;" + std::to_string(PaletteEntry(i)) + ";rgb:";
      for (int c = 0; c < 3; ++c) {
        if (c > 0) out += '/';
        AppendHex(out, render::Expand6(rgb[c]));
      }
      out += "\x1b\\";
    }
    std::memcpy(shown, rgb, 3);
  }
}

void CtermScreen::FollowCharacterSet(const pc::Machine& machine, std::string& out) {
  const std::array<uint8_t, CtermFontBytes> glyphs = PlaneTwoSet(machine.vga());
  const auto same = [&](const Slot& s) { return s.glyphs == glyphs; };
  auto slot = std::find_if(loaded_.begin(), loaded_.end(), same);
  if (slot != loaded_.end() && slot->number == selected_) return;
  if (slot == loaded_.end()) {
    // A slot of its own for each set; past the last one the oldest is loaded again (a slot
    // loaded again redraws what shows in it, which is then written again anyway).
    const int count = LastFontSlot - FirstFreeFontSlot + 1;
    const int number = FirstFreeFontSlot + static_cast<int>(loaded_.size()) % count;
    if (static_cast<int>(loaded_.size()) >= count) {
      const auto old = std::find_if(loaded_.begin(), loaded_.end(),
                                    [&](const Slot& s) { return s.number == number; });
      loaded_.erase(old);
    }
    loaded_.push_back(Slot{number, glyphs});
    slot = loaded_.end() - 1;
    out += "\x1bPCTerm:Font:" + std::to_string(number) + ":";
    AppendBase64(glyphs.data(), glyphs.size(), out);
    out += "\x1b\\";
  }
  // A selection applies to the cells written after it; the VGA changes its whole picture
  // with its font, so every cell is written again in the new one.
  out += "\x1b[0;" + std::to_string(slot->number) + " D";
  selected_ = slot->number;
  encoder_.SetBlankGlyphs(BlankGlyphs(glyphs));
}

void CtermScreen::Present(const pc::Machine& machine, std::string& out) {
  if (!modesSet_) {
    out += ModesOn;
    modesSet_ = true;
  }
  FollowBlink(machine, out);
  FollowColours(machine, out);
  FollowCharacterSet(machine, out);
  TextScreen::Present(machine, out);
}

void CtermScreen::AppendRemovalBytes(std::string& out) const {
  out += "\x1b[0m";
  out += ModesOff;
  if (!iceKnown_ || iceShown_) out += "\x1b[?33;35l";
  if (colours_ != BiosColours()) out += "\x1b]104\x1b\\";
}

void CtermScreen::Remove(std::string& out) {
  AppendRemovalBytes(out);
  Invalidate();
  // What those bytes put back.
  iceShown_ = false;
  iceKnown_ = true;
  colours_ = BiosColours();
}

void CtermScreen::Describe(std::string& report) const {
  report += "CTerm: the program's character sets in font slots";
  for (const Slot& s : loaded_) report += " " + std::to_string(s.number);
  report += everIce_ ? ", iCE colours (CSI ? 33 h, ? 35 h)\n" : "\n";
}

std::unique_ptr<ScreenOutput> CtermScreen::Copy() const {
  return std::make_unique<CtermScreen>(*this);
}

bool CtermScreen::SameState(const ScreenOutput& other) const {
  if (!TextScreen::SameState(other)) return false;
  const auto& o = static_cast<const CtermScreen&>(other);
  const auto sameSlot = [](const Slot& a, const Slot& b) {
    return a.number == b.number && a.glyphs == b.glyphs;
  };
  return look_.iceColours == o.look_.iceColours && modesSet_ == o.modesSet_ &&
         iceShown_ == o.iceShown_ && iceKnown_ == o.iceKnown_ && colours_ == o.colours_ &&
         selected_ == o.selected_ &&
         std::equal(loaded_.begin(), loaded_.end(), o.loaded_.begin(), o.loaded_.end(), sameSlot);
}

}  // namespace terminal
