#include "hosts/terminal/output/text_screen.h"

#include "render/palette.h"

namespace terminal {

TextScreen::TextScreen(const EncoderTraits& traits, int columns, int rows) : encoder_(traits) {
  encoder_.SetTerminalSize(columns, rows);
}

void TextScreen::SetTerminalSize(int columns, int rows) {
  encoder_.SetTerminalSize(columns, rows);
}

void TextScreen::Present(const pc::Machine& machine, std::string& out) {
  const pc::Vga& vga = machine.vga();
  encoder_.SetLook(coloursInTerminal_ ? render::DefaultPalette()
                                      : render::PaletteFromDac(vga.TextColours().data()),
                   vga.Blinking());
  const pc::CursorState c = machine.Cursor();
  encoder_.Encode(machine.TextPage(), ScreenCursor{c.row, c.column, !c.hidden}, out);
}

}  // namespace terminal
