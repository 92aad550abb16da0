// The questions asked of the terminal at start and what its answers tell; and the reports a
// terminal sends unasked (a cursor position, focus, a mode), which are no keys either. Every
// answer a terminal can give to the questions of this file is recognised here, whole, so that
// none is ever taken for a key:
// - DECRPM (CSI ? mode ; state $ y), for synchronized output, mode 2026;
// - the kitty keyboard protocol's flags (CSI ? flags u);
// - the primary device attributes (CSI ? level ; attributes... c), 4 among them for sixel;
//   CTerm's (SyncTERM's terminal) instead: CSI = 67;84;101;114;109;revision... c, "CTerm";
// - the kitty graphics protocol's answer (APC G key=value,... ; message ST);
// - the window and cell sizes in pixels (CSI 4 ; height ; width t, CSI 6 ; height ; width t);
// - XTSMGRAPHICS (CSI ? item ; status ; values... S), the colour registers and sixel area;
// - any DCS, OSC, PM or SOS string and the other private and window reports, dropped.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "hosts/terminal/input/sequence_scanner.h"

namespace terminal {

// The questions go in rounds, each in one write with the device attributes last: every
// terminal answers them, and in order, so their answer closes the round. The first round asks
// what every terminal may have; a later one asks only what the first round's answers leave
// open (a question a terminal does not know makes some log an error for each start).
constexpr std::string_view DeviceAttributesQuestion = "\x1b[c";
constexpr std::string_view StartupQuestions = "\x1b[?2026$p\x1b[?u\x1b[c";

struct TerminalReplies {
  static constexpr int MaxAttributes = 24;

  int syncMode = -1;  // DECRPM: 0 unknown mode, 1 set, 2 reset, 3 always set, 4 always reset
  int kittyFlags = -1;

  // The primary device attributes: the first number is the conformance level (62-65, or 1
  // and such for the older terminals), the others the features.
  bool deviceAttributes = false;
  int deviceAttributeAnswers = 0;  // one for each round of questions answered
  int attributeCount = 0;
  std::array<int, MaxAttributes> attributes{};
  bool HasAttribute(int attribute) const;
  // The device attributes were CTerm's, its revision's numbers after the name.
  bool cterm = false;

  // The kitty graphics protocol's answer to a query: its image id and whether it said OK.
  struct Graphics {
    bool answered = false;
    int id = -1;
    bool ok = false;
    bool operator==(const Graphics&) const = default;
  } graphics;

  // CSI 14 t and CSI 16 t: the text area's and a cell's size in pixels; 0 unknown.
  int windowPixelWidth = 0, windowPixelHeight = 0;
  int cellPixelWidth = 0, cellPixelHeight = 0;

  // XTSMGRAPHICS: the number of colour registers, the sixel area in pixels; -1 unknown.
  int colourRegisters = -1;
  int sixelWidth = -1, sixelHeight = -1;

  // The last cursor position report (1-based), nobody's answer here.
  int cursorReportRow = 0, cursorReportColumn = 0;

  bool operator==(const TerminalReplies&) const = default;
};

// True when the answers that close `rounds` rounds of questions are in.
inline bool AnswersComplete(const TerminalReplies& r, int rounds = 1) {
  return r.deviceAttributeAnswers >= rounds;
}

// Whether `s`, complete, is an answer or a report of the terminal rather than a key; what it
// tells goes into `r`.
bool TakeReply(const Sequence& s, TerminalReplies& r);

// Whether a control sequence cut off after these parameter bytes can only have been an
// answer: no key sends a private marker other than the mouse's.
bool OnlyAnswerStarts(const Sequence& partial);

}  // namespace terminal
