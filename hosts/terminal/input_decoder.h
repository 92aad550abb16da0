// Bytes from the terminal to PC keystrokes: single characters, control characters, Alt as
// an ESC prefix, the CSI and SS3 sequences of cursor, editing and function keys (xterm,
// rxvt and the like, modifiers included), UTF-8, bracketed paste, the kitty keyboard
// protocol's press, repeat and release events, and the terminal's answers to the questions
// asked at start. Anything else still counts as a key going down. It holds at most a short
// unfinished sequence and never fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace terminal {

enum Modifier : uint8_t { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

struct Keystroke {
  enum Kind : uint8_t {
    Tap,   // down now; the terminal tells no release, so up again after a hold
    Down,  // down now (or repeated); an Up follows
    Up,
  };
  uint16_t code;  // set-1 make code, E0xxh for the grey keys
  int32_t word;   // the scan/ASCII word for the type-ahead buffer; -1: the BIOS's own
  uint8_t modifiers;
  Kind kind;
  bool operator==(const Keystroke&) const = default;
};

// Where no PC key fits: 55h, a code no key of the 101-key keyboard sends and the BIOS
// stores nothing for; a character with a code page 437 code comes as 56h (the 102nd key,
// where the national characters live) with the character and scan code 0, as if typed on
// the keypad with Alt.
constexpr uint16_t UnknownKeyCode = 0x55;
constexpr uint16_t CharacterKeyCode = 0x56;

// The terminal's answers: DECRPM for mode 2026, the kitty protocol's flags, the kitty
// graphics query, the window's and the cell's pixels (CSI 4 ; h ; w t and CSI 6 ; h ; w t),
// the sixel area (XTSMGRAPHICS), the primary device attributes (asked last, so that their
// answer closes the questions).
struct TerminalReplies {
  int syncMode = -1;  // 0 unknown mode, 1 set, 2 reset, 3 always set, 4 always reset
  int kittyFlags = -1;
  bool kittyGraphics = false;  // the graphics query came back OK
  bool sixel = false;          // attribute 4 among the device attributes
  int windowWidth = 0, windowHeight = 0;
  int cellWidth = 0, cellHeight = 0;
  int sixelWidth = 0, sixelHeight = 0;
  bool deviceAttributes = false;
};

class InputDecoder {
 public:
  static constexpr size_t MaxSequence = 64;

  void Feed(const uint8_t* data, size_t length, std::vector<Keystroke>& out);
  // No byte came for a while: what is held (a lone ESC, a cut-off sequence) counts as it
  // stands.
  void Expire(std::vector<Keystroke>& out);
  bool Holding() const { return heldLength_ > 0; }
  const TerminalReplies& replies() const { return replies_; }

 private:
  // Decodes one input unit at `p`: the bytes used, or 0 when more bytes could change it
  // (never 0 when `final`).
  size_t DecodeOne(const uint8_t* p, size_t n, bool final, uint8_t extra,
                   std::vector<Keystroke>& out);
  size_t DecodeCsi(const uint8_t* p, size_t n, bool final, uint8_t extra,
                   std::vector<Keystroke>& out);
  size_t DecodeSs3(const uint8_t* p, size_t n, bool final, uint8_t extra,
                   std::vector<Keystroke>& out);
  size_t DecodeApc(const uint8_t* p, size_t n, bool final);
  size_t DecodeUtf8(const uint8_t* p, size_t n, bool final, uint8_t extra,
                    std::vector<Keystroke>& out);
  void Run(const uint8_t* p, size_t n, bool final, std::vector<Keystroke>& out);

  std::array<uint8_t, MaxSequence> held_{};
  size_t heldLength_ = 0;
  bool paste_ = false;
  bool inApc_ = false;  // inside an application program command too long to hold
  TerminalReplies replies_;
};

}  // namespace terminal
