#include "hosts/terminal/output/text_screen.h"

#include <typeinfo>

namespace terminal {

TextScreen::TextScreen(const EncoderTraits& traits, int columns, int rows) : encoder_(traits) {
  encoder_.SetTerminalSize(columns, rows);
}

void TextScreen::SetTerminalSize(int columns, int rows) {
  encoder_.SetTerminalSize(columns, rows);
}

void TextScreen::Present(const pc::Machine& machine, std::string& out) {
  const pc::CursorState c = machine.Cursor();
  encoder_.Encode(machine.TextPage(), ScreenCursor{c.row, c.column, !c.hidden}, out);
}

std::unique_ptr<ScreenOutput> TextScreen::Copy() const {
  return std::make_unique<TextScreen>(*this);
}

bool TextScreen::SameState(const ScreenOutput& other) const {
  return typeid(other) == typeid(*this) &&
         encoder_.SameTerminal(static_cast<const TextScreen&>(other).encoder_);
}

}  // namespace terminal
