#include "hosts/terminal/input/terminal_replies.h"

#include <string_view>

namespace terminal {

namespace {

// A number at the start of `text`, -1 when there is none.
int LeadingNumber(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    if (value < 100000) value = value * 10 + (c - '0');
  }
  return value;
}

// APC G keys=values;message: the kitty graphics protocol's answer.
void TakeGraphicsAnswer(std::string_view text, TerminalReplies& r) {
  text.remove_prefix(1);
  const size_t semicolon = text.find(';');
  std::string_view keys = text.substr(0, semicolon);
  const std::string_view message =
      semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
  r.graphics.answered = true;
  r.graphics.id = -1;
  while (!keys.empty()) {
    const size_t comma = keys.find(',');
    const std::string_view pair = keys.substr(0, comma);
    if (pair.size() > 2 && pair[0] == 'i' && pair[1] == '=')
      r.graphics.id = LeadingNumber(pair.substr(2));
    keys.remove_prefix(comma == std::string_view::npos ? keys.size() : comma + 1);
  }
  r.graphics.ok = message == "OK";
}

bool TakeControlString(const Sequence& s, TerminalReplies& r) {
  const std::string_view text(reinterpret_cast<const char*>(s.text), s.textLength);
  if (s.introducer == '_' && !text.empty() && text[0] == 'G') TakeGraphicsAnswer(text, r);
  // DCS (XTVERSION, DECRQSS, XTGETTCAP), OSC (colours), PM and SOS: asked by nobody here, and
  // never typed.
  return true;
}

void TakeDeviceAttributes(const Sequence& s, TerminalReplies& r) {
  r.deviceAttributes = true;
  // Counted only as far as there are rounds, so that no stream of them can overflow it.
  if (r.deviceAttributeAnswers < 16) ++r.deviceAttributeAnswers;
  r.attributeCount = 0;
  for (int i = 0; i < s.count && r.attributeCount < TerminalReplies::MaxAttributes; ++i)
    r.attributes[r.attributeCount++] = s.Param(i);
}

// CTerm names itself in its device attributes: the letters of "CTerm" as numbers.
bool IsCtermAnswer(const Sequence& s) {
  constexpr int Name[] = {'C', 'T', 'e', 'r', 'm'};
  if (s.count < 5) return false;
  for (int i = 0; i < 5; ++i)
    if (s.Param(i) != Name[i]) return false;
  return true;
}

}  // namespace

bool TerminalReplies::HasAttribute(int attribute) const {
  // The first number is the level, not a feature.
  for (int i = 1; i < attributeCount; ++i)
    if (attributes[i] == attribute) return true;
  return false;
}

bool OnlyAnswerStarts(const Sequence& partial) {
  return partial.marker == '?' || partial.marker == '>' || partial.marker == '=';
}

bool TakeReply(const Sequence& s, TerminalReplies& r) {
  if (s.introducer != '[') return TakeControlString(s, r);
  switch (SequenceId(s)) {
    case SequenceId('y', '$', '?'):  // DECRPM
      if (s.Param(0) == 2026) r.syncMode = s.Param(1);
      return true;
    case SequenceId('u', 0, '?'):
      r.kittyFlags = s.Param(0);
      return true;
    case SequenceId('c', 0, '?'):
      TakeDeviceAttributes(s, r);
      return true;
    case SequenceId('c', 0, '='):
      // CTerm's answer closes the round as any terminal's does; no DA1 feature is in it.
      if (IsCtermAnswer(s)) {
        TakeDeviceAttributes(s, r);
        r.attributeCount = 0;
        r.cterm = true;
      }
      return true;
    case SequenceId('S', 0, '?'):  // XTSMGRAPHICS: item, status 0 for success, values
      if (s.Param(1, -1) != 0) return true;
      if (s.Param(0) == 1) r.colourRegisters = s.Param(2, -1);
      if (s.Param(0) == 2) {
        r.sixelWidth = s.Param(2, -1);
        r.sixelHeight = s.Param(3, -1);
      }
      return true;
    case SequenceId('t'):  // window reports: 4 the text area, 6 a cell, in pixels, height first
      if (s.Param(0) == 4) {
        r.windowPixelHeight = s.Param(1);
        r.windowPixelWidth = s.Param(2);
      }
      if (s.Param(0) == 6) {
        r.cellPixelHeight = s.Param(1);
        r.cellPixelWidth = s.Param(2);
      }
      return true;
    case SequenceId('R'): {
      // A cursor position report, unless it reads as F3 with modifiers (CSI 1 ; m R), which
      // is what such a report of row 1 would look like as well: that is a key.
      const bool f3 = s.count < 2 || (s.count == 2 && s.Param(0, 1) == 1 && s.Param(1) <= 16);
      if (f3) return false;
      r.cursorReportRow = s.Param(0, 1);
      r.cursorReportColumn = s.Param(1, 1);
      return true;
    }
    case SequenceId('n'):  // a device status report: 0 ready, 3 malfunction
    case SequenceId('I'):  // focus in and out
    case SequenceId('O'):
    case SequenceId('y', '$'):  // DECRPM of an ANSI mode
      return true;
    default:
      break;
  }
  // Every other private answer: the second device attributes, the private reports.
  return s.marker == '?' || s.marker == '>' || s.marker == '=';
}

}  // namespace terminal
