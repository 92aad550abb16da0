// What keys send, from the terminal's side back to the PC's: the US layout for characters and
// control characters, the control sequences of cursor, editing and function keys (xterm, rxvt,
// the kitty keyboard protocol and xterm's modifyOtherKeys) in a table keyed on the sequence's
// final byte, intermediate and private marker, and the keypad's SS3 forms.
#pragma once

#include <cstdint>

#include "hosts/terminal/input/keystroke.h"
#include "hosts/terminal/input/sequence_scanner.h"

namespace terminal {

// A character or control character as it is typed on the US layout; `extra`: the modifiers
// held besides it (Alt, told by an ESC before it).
Keystroke CharacterKey(uint8_t c, uint8_t extra);
// SS3 (ESC O) and its final byte.
Keystroke Ss3Key(uint8_t final, uint8_t extra);
// A complete control sequence as the one key it stands for; where there is none, the unknown
// key.
Keystroke SequenceKey(const Sequence& s, uint8_t extra);
// A character that came as a Unicode code point (UTF-8): the character key with its code
// page 437 code, or the unknown key.
Keystroke CodePointKey(char32_t cp, uint8_t extra);

}  // namespace terminal
