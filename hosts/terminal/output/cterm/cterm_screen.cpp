#include "hosts/terminal/output/cterm/cterm_screen.h"

#include <algorithm>
#include <cstring>

#include "assets/assets.h"
#include "hosts/terminal/output/picture/kitty_output.h"

namespace terminal {

namespace {

// Wrapping off, control codes drawn behind a NUL (DoorWay mode).
constexpr const char* ModesOn = "\x1b[?7l\x1b[=255h";
// Every mode back as CTerm starts: font 0, wrapping, DoorWay mode off.
constexpr const char* ModesOff = "\x1b[0;0 D\x1b[?7h\x1b[=255l";
// CTerm's own 16 colours back.
constexpr const char* OwnPalette = "\x1b]104\x1b\\";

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

std::string CtermPaletteBytes(const render::Palette& palette) {
  std::string s = "\x1b]4";
  for (int vga = 0; vga < 16; ++vga) {
    const int entry = AnsiColour(vga);
    s += ';';
    s += std::to_string(entry);
    s += ";rgb:";
    AppendHex(s, palette[vga].r);
    s += '/';
    AppendHex(s, palette[vga].g);
    s += '/';
    AppendHex(s, palette[vga].b);
  }
  s += "\x1b\\";
  return s;
}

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
  return t;
}

CtermScreen::CtermScreen(const CtermLook& look, int columns, int rows)
    : TextScreen(CtermTraits(look), columns, rows), look_(look) {}

void CtermScreen::Invalidate() {
  TextScreen::Invalidate();
  // Whatever showed meanwhile may have changed the modes; the font in force is chosen again.
  modesSet_ = false;
  selected_ = -1;
  paletteKnown_ = false;
}

void CtermScreen::FollowLook(const pc::Machine& machine, std::string& out) {
  const pc::Vga& vga = machine.vga();
  const bool ice = look_.iceColours || !vga.Blinking();
  if (ice != ice_) {
    out += ice ? "\x1b[?33h" : "\x1b[?33l";
    ice_ = ice;
  }
  const render::Palette palette = render::PaletteFromDac(vga.TextColours().data());
  // The BIOS's colours are CTerm's own (its levels 0, 84, 168, 255 where the VGA's are 0,
  // 85, 170, 255): a show without colours of its own leaves CTerm's palette alone.
  if (palette == render::DefaultPalette()) {
    if (paletteSet_) out += OwnPalette;
    paletteSet_ = false;
  } else if (!paletteSet_ || !paletteKnown_ || !(palette == palette_)) {
    out += CtermPaletteBytes(palette);
    paletteSet_ = true;
    palette_ = palette;
  }
  paletteKnown_ = true;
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
    // Set again with the modes: what showed meanwhile may have turned it off.
    if (ice_) out += "\x1b[?33h";
    modesSet_ = true;
  }
  FollowLook(machine, out);
  FollowCharacterSet(machine, out);
  TextScreen::Present(machine, out);
}

void CtermScreen::AppendRemovalBytes(std::string& out) const {
  out += "\x1b[0m";
  out += ModesOff;
  if (ice_) out += "\x1b[?33l";
  if (paletteSet_) out += OwnPalette;
}

void CtermScreen::Remove(std::string& out) {
  AppendRemovalBytes(out);
  ice_ = false;
  paletteSet_ = false;
  Invalidate();
}

void CtermScreen::Describe(std::string& report) const {
  report += "CTerm: the program's character sets in font slots";
  for (const Slot& s : loaded_) report += " " + std::to_string(s.number);
  report += ice_ ? ", iCE colours (CSI ? 33 h)" : "";
  report += paletteSet_ ? ", the show's colours in its palette (OSC 4)\n" : "\n";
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
  return look_.iceColours == o.look_.iceColours && modesSet_ == o.modesSet_ && ice_ == o.ice_ &&
         paletteSet_ == o.paletteSet_ && paletteKnown_ == o.paletteKnown_ &&
         palette_ == o.palette_ && selected_ == o.selected_ &&
         std::equal(loaded_.begin(), loaded_.end(), o.loaded_.begin(), o.loaded_.end(), sameSlot);
}

}  // namespace terminal
