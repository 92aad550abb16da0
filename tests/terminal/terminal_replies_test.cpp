// The terminal's answers and reports through the decoder, as a table: what each tells, and
// that none of them, whole or arriving a byte at a time, is ever a key.
#include "hosts/terminal/input/terminal_replies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hosts/terminal/input/input_decoder.h"
#include "tests/support/case_name.h"
#include "tests/terminal/typed_words.h"

namespace {

using terminal::AltKey;
using terminal::InputDecoder;
using terminal::Keystroke;
using terminal::ShiftKey;
using terminal::TerminalReplies;

using terminal_test::Expected;
using terminal_test::K;

// Starts from a default record and lets the lambda set the fields a case expects to change, so a
// table entry can build its record in place. With no argument the record stays at its defaults: no
// answer was recognised.
TerminalReplies Replies(const std::function<void(TerminalReplies&)>& set = {}) {
  TerminalReplies r;
  if (set) set(r);
  return r;
}

// Appends to the list already in the record and counts one more answer, so calling it twice models
// two answers in a row.
void Attributes(TerminalReplies& r, std::initializer_list<int> list) {
  r.deviceAttributes = true;
  ++r.deviceAttributeAnswers;
  for (int a : list) r.attributes[r.attributeCount++] = a;
}

struct Case {
  const char* name;
  std::string bytes;
  TerminalReplies replies;
  std::vector<Expected> keys;
};

// The pairs of similar cases mark the borders between answers and keys: ESC[12;40R is a cursor
// report, while ESC[1;2R has the same form but must come out as Shift+F3.
const Case Cases[] = {
    {"synchronized output reset", "\x1b[?2026;2$y", Replies([](auto& r) { r.syncMode = 2; }), {}},
    {"kitty keyboard flags", "\x1b[?11u", Replies([](auto& r) { r.kittyFlags = 11; }), {}},
    {"device attributes of a VT340",
     "\x1b[?63;1;2;4;6;9;15;16;22;28c",
     Replies([](auto& r) {
       // The leading 63 is stored in the list like the numbers after it.
       Attributes(r, {63, 1, 2, 4, 6, 9, 15, 16, 22, 28});
     }),
     {}},
    {"a long list of device attributes",
     "\x1b[?64;1;2;4;6;9;15;16;17;18;21;22;28;29c",
     Replies([](auto& r) {
       Attributes(r, {64, 1, 2, 4, 6, 9, 15, 16, 17, 18, 21, 22, 28, 29});
     }),
     {}},
    {"kitty graphics OK",
     "\x1b_Gi=31;OK\x1b\\",
     Replies([](auto& r) {
       r.graphics = {true, 31, true};
     }),
     {}},
    {"kitty graphics error",
     "\x1b_Gi=31,p=1;ENOTSUPPORTED:no such format\x1b\\",
     Replies([](auto& r) {
       // An error still counts as an answer for image 31; only the last value differs from the OK
       // case. The extra p=1 must not disturb the reading of the image number.
       r.graphics = {true, 31, false};
     }),
     {}},
    {"window and cell in pixels",
     "\x1b[4;400;720t\x1b[6;16;9t",
     Replies([](auto& r) {
       // Both answers give the height before the width.
       r.windowPixelHeight = 400;
       r.windowPixelWidth = 720;
       r.cellPixelHeight = 16;
       r.cellPixelWidth = 9;
     }),
     {}},
    {"sixel area and colour registers",
     "\x1b[?2;0;720;400S\x1b[?1;0;256S\x1b[?1;3;0S",
     Replies([](auto& r) {
       // The third answer carries status 3, a failure, so its 0 must not replace the 256 registers
       // read before it.
       r.sixelWidth = 720;
       r.sixelHeight = 400;
       r.colourRegisters = 256;
     }),
     {}},
    {"unsolicited cursor report",
     "\x1b[12;40R",
     Replies([](auto& r) {
       r.cursorReportRow = 12;
       r.cursorReportColumn = 40;
     }),
     {}},
    {"shift+F3 is still a key", "\x1b[1;2R", Replies(), {K(0x3D, -1, ShiftKey)}},
    {"strings, second attributes, status and focus",
     "\x1bP>|xterm(379)\x1b\\\x1b]11;rgb:0000/0000/0000\x07\x1b[>41;379;0c\x1b[0n\x1b[I\x1b[O"
     "\x1b[1;2$y",
     Replies(),
     {}},
    {"answers between keys",
     "a\x1b[12;40Rb",
     Replies([](auto& r) {
       // The report must be taken out of the stream without losing or altering the keys on either
       // side.
       r.cursorReportRow = 12;
       r.cursorReportColumn = 40;
     }),
     {K(0x1E, 0x1E61), K(0x30, 0x3062)}},
    {"an answer cut off at the pause is dropped", "\x1b[?62;2", Replies(), {}},
    {"no terminator: Alt with the introducer, then keys",
     "\x1bPx",
     Replies(),
     {K(0x19, -1, AltKey | ShiftKey), K(0x2D, 0x2D78)}},
    {"a string broken by ESC",
     "\x1b_ab\x1b[A",
     Replies(),
     {K(0x0C, -1, AltKey | ShiftKey), K(0x1E, 0x1E61), K(0x30, 0x3062), K(0xE048)}},
};

// GoogleTest finds this overload by argument type and prints the case's name in failures instead
// of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Answers : public testing::TestWithParam<Case> {};

// Each case runs twice on a fresh decoder, since a sequence split between reads must give the same
// keys and the same record as one that arrives whole.
TEST_P(Answers, AreNoKeys) {
  const Case& c = GetParam();
  for (bool bytewise : {false, true}) {
    SCOPED_TRACE(bytewise ? "a byte at a time" : "whole");
    InputDecoder d;
    std::vector<Keystroke> keys;
    if (bytewise)
      for (char ch : c.bytes) d.Feed(reinterpret_cast<const uint8_t*>(&ch), 1, keys);
    else
      d.Feed(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), keys);
    // Stands for the pause after the last byte and settles what the decoder still holds; the case
    // of the cut-off answer depends on it.
    d.Expire(keys);
    terminal_test::ExpectKeys(keys, c.keys);
    EXPECT_TRUE(d.replies() == c.replies);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Answers, testing::ValuesIn(Cases), testing_support::CaseName<Case>);

// The first list has 4 only in front, where the level stands, and it must not count. The second
// call appends, so the record then holds 4, 1, 2, 4 and the last 4 is a true attribute.
TEST(Answers, SixelIsAnAttributeNotTheLevel) {
  TerminalReplies r;
  Attributes(r, {4, 1, 2});
  EXPECT_FALSE(r.HasAttribute(4));
  Attributes(r, {4});
  EXPECT_TRUE(r.HasAttribute(4));
}

// What is held decides the wait: a key's start waits briefly, an answer's start longer.
TEST(Answers, HeldAnswersWaitLonger) {
  // A bare ESC[ can still begin a key and gets the short wait; a parameter after it makes it count
  // as an answer. E2 96 is the start of a three-byte UTF-8 character: held, but no answer.
  const struct {
    const char* bytes;
    bool held, answer;
  } cases[] = {
      {"\x1b", true, false},      {"\x1b[", true, false},    {"\x1bP", true, false},
      {"\x1b[?6", true, true},    {"\x1b[1;5", true, true},  {"\x1b_Gi=3", true, true},
      {"\x1b\x1b[1", true, true}, {"\xe2\x96", true, false}, {"x", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    InputDecoder d;
    std::vector<Keystroke> keys;
    d.Feed(reinterpret_cast<const uint8_t*>(c.bytes), std::strlen(c.bytes), keys);
    // Expire is not called here, as it would settle the very bytes whose state is being checked.
    EXPECT_EQ(d.Holding(), c.held);
    EXPECT_EQ(d.HoldingAnswer(), c.answer);
  }
}

}  // namespace
