// Byte sequences from terminals to PC keystrokes, as a table; and their timing as the bytes
// a PC keyboard sends.
#include "hosts/terminal/input/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/input/key_timing.h"
#include "tests/support/case_name.h"
#include "tests/terminal/typed_words.h"

namespace {

using terminal::AltKey;
using terminal::CtrlKey;
using terminal::InputDecoder;
using terminal::KeyBytes;
using terminal::Keystroke;
using terminal::KeyTiming;
using terminal::ShiftKey;
using terminal_test::Expected;
using terminal_test::K;

constexpr auto T = Keystroke::Tap;
// Down and Up stand for keys whose press and release are reported apart, as the kitty rows below
// do; a repeat, event type 2, is expected as one more Down.
constexpr auto D = Keystroke::Down;
constexpr auto U = Keystroke::Up;

struct Case {
  const char* name;
  // A std::string keeps its own length, so the Ctrl+Space row can hold a single NUL, which a C
  // string would read as empty.
  std::string bytes;
  // In order of arrival. An empty list claims that the bytes give no keystroke at all, as in the
  // row of terminal replies.
  std::vector<Expected> keys;
};

// A value such as 0x1E61 is scan code 1Eh above ASCII 61h, the letter a. 55h is expected for what
// has no key or character of its own, such as an unknown CSI or a stray UTF-8 byte. The modifier
// parameter is one more than its bits (Shift 1, Alt 2, Ctrl 4), so the 6 in ESC [1;6A is 1 + 4 +
// 1, Ctrl+Shift. When adding rows, mind that a \x escape swallows all hex digits after it; split
// the literal where one follows.
const Case Cases[] = {
    {"letter", "a", {K(0x1E, 0x1E61)}},
    {"capital", "A", {K(0x1E, 0x1E41, ShiftKey)}},
    {"digit", "7", {K(0x08, 0x0837)}},
    {"shifted punctuation",
     "!?~",
     {K(0x02, 0x0221, ShiftKey), K(0x35, 0x353F, ShiftKey), K(0x29, 0x297E, ShiftKey)}},
    {"space and punctuation",
     " -=[];',./\\`",
     {K(0x39, 0x3920), K(0x0C, 0x0C2D), K(0x0D, 0x0D3D), K(0x1A, 0x1A5B), K(0x1B, 0x1B5D),
      K(0x27, 0x273B), K(0x28, 0x2827), K(0x33, 0x332C), K(0x34, 0x342E), K(0x35, 0x352F),
      K(0x2B, 0x2B5C), K(0x29, 0x2960)}},
    {"enter", "\r", {K(0x1C, 0x1C0D)}},
    {"line feed is ctrl+enter", "\n", {K(0x1C, 0x1C0A, CtrlKey)}},
    {"tab", "\t", {K(0x0F, 0x0F09)}},
    {"backspace as DEL and as BS", std::string("\x7f\x08"), {K(0x0E, 0x0E08), K(0x0E, 0x0E08)}},
    {"ctrl+c is a key", "\x03", {K(0x2E, 0x2E03, CtrlKey)}},
    {"ctrl+z is a key", "\x1a", {K(0x2C, 0x2C1A, CtrlKey)}},
    {"ctrl+space", std::string(1, '\0'), {K(0x03, 0x0300, CtrlKey)}},
    {"ctrl+backslash", "\x1c", {K(0x2B, 0x2B1C, CtrlKey)}},
    {"alt+letter", "\x1bx", {K(0x2D, -1, AltKey)}},
    {"alt+capital", "\x1bX", {K(0x2D, -1, AltKey | ShiftKey)}},
    {"alt+ctrl+c", "\x1b\x03", {K(0x2E, -1, AltKey | CtrlKey)}},
    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {K(0xE048), K(0xE050), K(0xE04D), K(0xE04B)}},
    {"application arrows", "\x1bOA\x1bOD", {K(0xE048), K(0xE04B)}},
    {"ctrl+shift+up", "\x1b[1;6A", {K(0xE048, -1, CtrlKey | ShiftKey)}},
    {"alt+up as ESC ESC", "\x1b\x1b[A", {K(0xE048, -1, AltKey)}},
    {"home end, both forms",
     "\x1b[H\x1b[F\x1bOH\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {K(0xE047), K(0xE04F), K(0xE047), K(0xE047), K(0xE04F), K(0xE047), K(0xE04F)}},
    {"insert delete pgup pgdn",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {K(0xE052), K(0xE053), K(0xE049), K(0xE051)}},
    {"shift+delete", "\x1b[3;2~", {K(0xE053, -1, ShiftKey)}},
    {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {K(0x3B), K(0x3C), K(0x3D), K(0x3E)}},
    {"F1-F4 with modifiers", "\x1b[1;5P\x1b[1;3S", {K(0x3B, -1, CtrlKey), K(0x3E, -1, AltKey)}},
    {"F1-F5 of rxvt", "\x1b[11~\x1b[15~", {K(0x3B), K(0x3F)}},
    {"F5-F12",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {K(0x3F), K(0x40), K(0x41), K(0x42), K(0x43), K(0x44), K(0x57), K(0x58)}},
    {"shift+tab", "\x1b[Z", {K(0x0F, -1, ShiftKey)}},
    {"keypad in application mode",
     "\x1bOM\x1bOp\x1bOy\x1bOk",
     {K(0xE01C), K(0x52), K(0x49), K(0x4E)}},
    {"utf-8 with a code page 437 code", "\xc3\xa9\xe2\x96\x88", {K(0x56, 0x0082), K(0x56, 0x00DB)}},
    {"utf-8 without one", "\xe4\xb8\xad", {K(0x55)}},
    {"a smiley is code 01h", "\xe2\x98\xba", {K(0x56, 0x0001)}},
    {"invalid utf-8 bytes", "\xff\x80\xc0\xaf", {K(0x55), K(0x55), K(0x55), K(0x55)}},
    {"utf-8 cut short by an ascii byte", "\xe2\x96z", {K(0x55), K(0x2C, 0x2C7A)}},
    {"unknown CSI", "\x1b[99~\x1b[5x", {K(0x55), K(0x55)}},
    {"mouse report", "\x1b[<0;3;4M", {K(0x55)}},
    {"bracketed paste types its text",
     "\x1b[200~a\x1b[b\x1b[201~c",
     {K(0x1E, 0x1E61), K(0x01, 0x011B), K(0x1A, 0x1A5B), K(0x30, 0x3062), K(0x2E, 0x2E63)}},
    {"terminal replies are no keys", "\x1b[?2026;2$y\x1b[?1u\x1b[?62;22c", {}},
    {"kitty press and release", "\x1b[97;1:1u\x1b[97;1:3u", {K(0x1E, -1, 0, D), K(0x1E, -1, 0, U)}},
    {"kitty repeat", "\x1b[97;1:2u", {K(0x1E, -1, 0, D)}},
    {"kitty shift key itself",
     "\x1b[57441;2:1u\x1b[97;2u\x1b[57441;1:3u",
     {K(0x2A, -1, 0, D), K(0x1E, -1, ShiftKey), K(0x2A, -1, 0, U)}},
    {"kitty enter, escape, ctrl+c",
     "\x1b[13u\x1b[27u\x1b[99;5u",
     {K(0x1C), K(0x01), K(0x2E, -1, CtrlKey)}},
    {"kitty arrow release", "\x1b[1;1:3A", {K(0xE048, -1, 0, U)}},
    {"kitty keypad and right ctrl", "\x1b[57399u\x1b[57448;5:1u", {K(0x52), K(0xE01D, -1, 0, D)}},
    {"kitty unknown functional key", "\x1b[57376u", {K(0x55)}},
    {"modifyOtherKeys", "\x1b[27;5;105~", {K(0x17, -1, CtrlKey)}},
    {"huge parameter", "\x1b[99999999999999999999~", {K(0x55)}},
    {"escape then a sequence cut by a control byte",
     "\x1b[1;\x03",
     {K(0x55), K(0x2E, 0x2E03, CtrlKey)}},
};

class Decoder : public testing::TestWithParam<Case> {};

// Decodes each row twice with fresh decoders, once as a single read and once byte by byte, so that
// a sequence split over reads is covered without rows of its own.
TEST_P(Decoder, BytesBecomeKeystrokes) {
  const Case& c = GetParam();
  std::vector<Keystroke> whole, bytewise;
  InputDecoder a;
  a.Feed(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), whole);
  // Stands for the pause after the last byte: what the decoder still holds has to come out now, or
  // a missing or surplus key at the end would go unnoticed.
  a.Expire(whole);
  terminal_test::ExpectKeys(whole, c.keys);
  // Arriving a byte at a time changes nothing while no pause comes between the bytes.
  InputDecoder b;
  for (char ch : c.bytes) b.Feed(reinterpret_cast<const uint8_t*>(&ch), 1, bytewise);
  b.Expire(bytewise);
  // The first result has already been held against the table, so a failure here alone points at
  // state lost between two calls of Feed.
  EXPECT_EQ(bytewise, whole);
}

INSTANTIATE_TEST_SUITE_P(Table, Decoder, testing::ValuesIn(Cases), testing_support::CaseName<Case>);

// ESC is a key and also the first byte of the sequences, and only time tells them apart. The
// decoder therefore gives nothing on Feed, says so through Holding, and gives the key on Expire.
TEST(DecoderPauses, LoneEscapeWaitsForThePause) {
  InputDecoder d;
  std::vector<Keystroke> keys;
  const uint8_t esc = 0x1B;
  d.Feed(&esc, 1, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.Holding());
  d.Expire(keys);
  EXPECT_EQ(keys, (std::vector<Keystroke>{K(0x01, 0x011B)}));
  EXPECT_FALSE(d.Holding());
}

// ESC [1;5 lacks its final byte, so nothing may come out before the pause. After it the five
// parameters and introducers count as one unknown key, not as typed characters.
TEST(DecoderPauses, CutOffSequenceIsAKeyAfterThePause) {
  InputDecoder d;
  std::vector<Keystroke> keys;
  const std::string bytes = "\x1b[1;5";
  d.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
  EXPECT_TRUE(keys.empty());
  d.Expire(keys);
  EXPECT_EQ(keys, (std::vector<Keystroke>{K(0x55)}));
  // ESC [ alone was Alt+[.
  keys.clear();
  // The length 2 leaves out the literal's closing NUL, which would otherwise be fed as Ctrl+Space.
  // The decoder is the one used above, so this also shows that Expire left nothing behind.
  d.Feed(reinterpret_cast<const uint8_t*>("\x1b["), 2, keys);
  d.Expire(keys);
  EXPECT_EQ(keys, (std::vector<Keystroke>{K(0x1A, -1, AltKey)}));
}

// One key and three replies in a single read: mode 2026 reported with state 2, keyboard flags 11,
// and the device attributes. Each lands in its own field, and the x stays the sole keystroke.
TEST(DecoderPauses, RepliesAreRecorded) {
  InputDecoder d;
  std::vector<Keystroke> keys;
  const std::string bytes = "x\x1b[?2026;2$y\x1b[?11u\x1b[?1;2c";
  d.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
  EXPECT_EQ(d.replies().syncMode, 2);
  EXPECT_EQ(d.replies().kittyFlags, 11);
  EXPECT_TRUE(d.replies().deviceAttributes);
  EXPECT_EQ(keys.size(), 1u);
}

TEST(DecoderPauses, EndlessSequenceIsCutAndDecodingGoesOn) {
  InputDecoder d;
  std::vector<Keystroke> keys;
  std::string bytes = "\x1b[";
  bytes += std::string(500, '1');
  // If the sequence were still open here, this letter would be its final byte; it comes out as a
  // typed a only if the decoder gave up before.
  bytes += "a";
  d.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
  d.Expire(keys);
  ASSERT_FALSE(keys.empty());
  // Just the two ends are checked, because what lies between depends on where the decoder cuts.
  EXPECT_EQ(keys.front().code, terminal::UnknownKeyCode);
  EXPECT_EQ(keys.back(), K(0x1E, 0x1E61));
  EXPECT_FALSE(d.Holding());
}

// --- timing ---

KeyBytes Bytes(std::initializer_list<int> list) {
  KeyBytes out;
  for (const int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(KeyTiming, TapReleasesAfterTheHold) {
  KeyTiming t;
  KeyBytes out;
  t.Arrive(K(0x2E, 0x2E03, CtrlKey), 1000, out);
  // Ctrl (1D) goes down before C (2E), or the program would see a plain c. The releases are the
  // same codes with bit 7 set, in reverse order: AE, then 9D.
  EXPECT_EQ(out, Bytes({0x1D, 0x2E}));
  EXPECT_EQ(t.NextDue(), 1000 + KeyTiming::HoldUs);
  out.clear();
  // One microsecond early gives nothing, which pins the hold to its exact length.
  t.Due(1000 + KeyTiming::HoldUs - 1, out);
  EXPECT_TRUE(out.empty());
  t.Due(1000 + KeyTiming::HoldUs, out);
  EXPECT_EQ(out, Bytes({0xAE, 0x9D}));
  EXPECT_EQ(t.NextDue(), KeyTiming::Never);
}

TEST(KeyTiming, NextKeyReleasesTheLastAtOnce) {
  KeyTiming t;
  KeyBytes out;
  t.Arrive(K(0xE048), 0, out);
  t.Arrive(K(0x1E, 0x1E41, ShiftKey), 20000, out);
  // Due is not called between the two arrivals, so the release of Up (E0 C8) can come from the
  // second Arrive alone, and it stands before the new key's Shift and A.
  EXPECT_EQ(out, Bytes({0xE0, 0x48, 0xE0, 0xC8, 0x2A, 0x1E}));
  out.clear();
  // The hold counts from the second key's arrival at 20000, not from the first key's.
  t.Due(20000 + KeyTiming::HoldUs, out);
  EXPECT_EQ(out, Bytes({0x9E, 0xAA}));
}

TEST(KeyTiming, RealReleasesAndRealModifiers) {
  KeyTiming t;
  KeyBytes out;
  t.Arrive(K(0x2A, -1, 0, D), 0, out);
  t.Arrive(K(0x1E, -1, ShiftKey, D), 1, out);  // Shift is really held: not pressed again
  t.Arrive(K(0x1E, -1, ShiftKey, D), 2, out);  // repeat
  t.Arrive(K(0x1E, -1, ShiftKey, U), 3, out);
  t.Arrive(K(0x2A, -1, 0, U), 4, out);
  EXPECT_EQ(out, Bytes({0x2A, 0x1E, 0x1E, 0x9E, 0xAA}));
  // Keys that report their own release leave no timed one behind; a leftover would release the key
  // twice.
  EXPECT_EQ(t.NextDue(), KeyTiming::Never);
  out.clear();
  // Ctrl only reported as a modifier: pressed for the key and released with it.
  t.Arrive(K(0x2E, -1, CtrlKey, D), 5, out);
  t.Arrive(K(0x2E, -1, CtrlKey, U), 6, out);
  EXPECT_EQ(out, Bytes({0x1D, 0x2E, 0xAE, 0x9D}));
}

}  // namespace
