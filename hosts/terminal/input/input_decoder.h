// Bytes from the terminal to PC keystrokes: single characters, control characters, Alt as
// an ESC prefix, the CSI and SS3 sequences of cursor, editing and function keys (xterm,
// rxvt and the like, modifiers included), UTF-8, bracketed paste, the kitty keyboard
// protocol's press, repeat and release events; and the terminal's answers to the questions
// asked at start and its own reports, which are no keys. Anything else still counts as a key
// going down. It holds at most one unfinished sequence and never fails.
//
// In layers, as a terminal splits parser from state: the scanner finds where a sequence ends
// (sequence_scanner), the answers are taken out (terminal_replies), the key table turns the
// rest into keys (control_sequence_keys); this file holds the bytes between reads, the ESC prefix,
// the paste and UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/terminal/input/keystroke.h"
#include "hosts/terminal/input/terminal_replies.h"

namespace terminal {

class InputDecoder {
 public:
  static constexpr size_t MaxSequence = MaxControlString;

  void Feed(const uint8_t* data, size_t length, std::vector<Keystroke>& out);
  // No byte came for a while: what is held (a lone ESC, a cut-off sequence) counts as it
  // stands; the start of an answer that never finished is dropped.
  void Expire(std::vector<Keystroke>& out);
  bool Holding() const { return heldLength_ > 0; }
  // What is held has gone past the bytes a key's sequence starts with: it may be an answer
  // the terminal wrote in parts, worth the longer wait of an answer before it expires.
  bool HoldingAnswer() const;
  const TerminalReplies& replies() const { return replies_; }

 private:
  // Decodes one input unit at `p`: the bytes used, or 0 when more bytes could change it
  // (never 0 when `final`).
  size_t DecodeOne(const uint8_t* p, size_t n, bool final, uint8_t extra,
                   std::vector<Keystroke>& out);
  size_t DecodeControlSequence(const uint8_t* p, size_t n, bool final, uint8_t extra,
                               std::vector<Keystroke>& out);
  size_t DecodeControlString(const uint8_t* p, size_t n, bool final, uint8_t extra,
                             std::vector<Keystroke>& out);
  size_t DecodeSs3(const uint8_t* p, uint8_t extra, std::vector<Keystroke>& out);
  size_t DecodeUtf8(const uint8_t* p, size_t n, bool final, uint8_t extra,
                    std::vector<Keystroke>& out);
  void Run(const uint8_t* p, size_t n, bool final, std::vector<Keystroke>& out);

  std::array<uint8_t, MaxSequence> held_{};
  size_t heldLength_ = 0;
  bool paste_ = false;
  TerminalReplies replies_;
};

}  // namespace terminal
