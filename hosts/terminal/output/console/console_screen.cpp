#include "hosts/terminal/output/console/console_screen.h"

#include <cstring>

#include "assets/assets.h"

namespace terminal {

namespace {

// The console's own font serves where the program shows its ordinary set, and before it
// has loaded any (plane 2 is blank at power-on).
bool OrdinarySet(const pc::Vga& vga) {
  bool blank = true, text = true;
  for (int g = 0; g < 256 && (blank || text); ++g) {
    const uint8_t* glyph = vga.Glyph(g);
    if (text && std::memcmp(glyph, TextFont + 16 * g, 16) != 0) text = false;
    for (int row = 0; row < 16 && blank; ++row) blank = glyph[row] == 0;
  }
  return blank || text;
}

bool SameGlyphs(const pc::Vga& vga, const std::vector<uint8_t>& glyphs) {
  if (glyphs.size() != 4096) return false;
  for (int g = 0; g < 256; ++g)
    if (std::memcmp(vga.Glyph(g), &glyphs[static_cast<size_t>(16 * g)], 16) != 0) return false;
  return true;
}

int ColumnsOf(const Tty& tty, int& rows) {
  int columns = 80;
  tty.Size(columns, rows);
  return columns;
}

}  // namespace

ConsoleScreen::ConsoleScreen(const EncoderTraits& traits, LinuxConsole& console, const Tty& tty)
    : TextScreen(traits, 80, 25), console_(&console), tty_(tty) {
  int rows = 25;
  const int columns = ColumnsOf(tty_, rows);
  encoder_.SetTerminalSize(columns, rows);
}

void ConsoleScreen::DrawDirect(bool direct) {
  EncoderTraits traits = encoder_.traits();
  traits.directToFont = direct;
  encoder_.SetTraits(traits);
  // A font of another width changes the console's columns.
  int rows = 25;
  const int columns = ColumnsOf(tty_, rows);
  encoder_.SetTerminalSize(columns, rows);
}

void ConsoleScreen::FollowCharacterSet(const pc::Machine& machine) {
  if (console_ == nullptr) return;
  const pc::Vga& vga = machine.vga();
  if (OrdinarySet(vga)) {
    if (console_->programFontLoaded()) {
      console_->RestoreOwn();
      DrawDirect(false);
    }
    return;
  }
  if (console_->programFontLoaded() && SameGlyphs(vga, programGlyphs_)) return;
  programGlyphs_.resize(4096);
  for (int g = 0; g < 256; ++g)
    std::memcpy(&programGlyphs_[static_cast<size_t>(16 * g)], vga.Glyph(g), 16);
  std::string why;
  if (!console_->LoadProgramFont(programGlyphs_.data(), 16, why)) {
    notice_ = "glowbug: " + why + "; the show went on in the console's own characters\n";
    console_ = nullptr;
    DrawDirect(false);
    return;
  }
  programWidth_ = console_->programWidth();
  colours_ = VgaColourMap();
  DrawDirect(true);
}

void ConsoleScreen::FollowColours(const pc::Machine& machine) {
  coloursInTerminal_ = false;
  if (console_ == nullptr || !console_->programFontLoaded()) return;
  const ColourMap want = ColourMapOf(render::PaletteFromDac(machine.vga().TextColours().data()));
  if (want != colours_ && console_->LoadColours(want)) colours_ = want;
  // Refused, the console keeps the VGA's default colours: the nearest of them then.
  coloursInTerminal_ = want == colours_;
}

void ConsoleScreen::Present(const pc::Machine& machine, std::string& out) {
  FollowCharacterSet(machine);
  FollowColours(machine);
  TextScreen::Present(machine, out);
}

void ConsoleScreen::Remove(std::string& out) {
  TextScreen::Remove(out);
  if (console_ == nullptr) return;
  // Asked again even where the program's ordinary-set load already tried and the console
  // refused; said only if the last restore, the one the run ends with, failed too.
  keptTheShowsFont_ = !console_->RestoreOwn();
  restoreNotice_ = keptTheShowsFont_ ? "glowbug: " + console_->RestoreFailure() + "\n" : "";
  // The next frame loads the program's set again, drawn through the font's range.
  DrawDirect(false);
}

void ConsoleScreen::Describe(std::string& report) const {
  if (programWidth_ > 0)
    report += "linux console: the show's font " + std::to_string(programWidth_) + " dots wide\n";
}

}  // namespace terminal
