/*
 * Turns a page of 2000 character and attribute pairs into terminal output, appending to the
 * caller's string only the cells that differ from the previous call's page, which it keeps for
 * that comparison.
 */
#include "bench/terminal/plain_encoder.h"

#include "common/terminal_text/cp437_unicode.h"

namespace bench {

void PlainEncoder::Encode(const uint8_t* page, std::string& out) {
  int cursor = -1;
  int attribute = -1;
  for (int cell = 0; cell < 2000; ++cell) {
    const uint8_t ch = page[2 * cell], attr = page[2 * cell + 1];
    if (!first_ && last_[2 * cell] == ch && last_[2 * cell + 1] == attr) continue;
    if (cursor != cell) {
      out += "\x1b[" + std::to_string(cell / 80 + 1) + ";" + std::to_string(cell % 80 + 1) + "H";
    }
    if (attr != attribute) {
      // The leading 0 clears a blink left by the previous attribute; 9Eh then gives foreground 14,
      // background 1 and blink.
      out += "\x1b[0;";
      terminal::AppendColourParameters(out, depth_, false, attr & 15);
      out += ';';
      terminal::AppendColourParameters(out, depth_, true, (attr >> 4) & 7);
      if (attr & 0x80) out += ";5";
      out += 'm';
      attribute = attr;
    }
    out += terminal::Cp437Utf8(ch);
    // The last column leaves the cursor waiting to wrap: the next cell moves explicitly.
    cursor = cell % 80 == 79 ? -1 : cell + 1;
  }
  for (int i = 0; i < 4000; ++i) last_[i] = page[i];
  first_ = false;
}

}  // namespace bench
