/*
 * Gives the machine's text page, colours, blink setting and cursor to one frame encoder, whose
 * output is the bytes for the terminal.
 */
#include "hosts/terminal/output/text_screen.h"

#include <typeinfo>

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
  // The look is set before the page is encoded. With coloursInTerminal_ the palette given is the
  // default one, whatever the DAC holds.
  encoder_.SetLook(coloursInTerminal_ ? render::DefaultPalette()
                                      : render::PaletteFromDac(vga.TextColours().data()),
                   vga.Blinking());
  const pc::CursorState c = machine.Cursor();
  encoder_.Encode(machine.TextPage(), ScreenCursor{c.row, c.column, !c.hidden}, out);
}

std::unique_ptr<ScreenOutput> TextScreen::Copy() const {
  return std::make_unique<TextScreen>(*this);
}

bool TextScreen::SameState(const ScreenOutput& other) const {
  // The type test comes first because the casts after it are valid only for the same class.
  return typeid(other) == typeid(*this) &&
         coloursInTerminal_ == static_cast<const TextScreen&>(other).coloursInTerminal_ &&
         encoder_.SameTerminal(static_cast<const TextScreen&>(other).encoder_);
}

}  // namespace terminal
