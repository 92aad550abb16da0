/*
 * Checks how SDL scancodes become the set 1 bytes of a PC keyboard, then follows those bytes into
 * the emulated BIOS. Tables give the bytes wanted for lone keys and for keys pressed while
 * modifiers are held, and a sweep over the scancodes looks for clashing codes. The last test
 * queues the bytes on a machine, gives its BIOS time to take them and reads back the type-ahead
 * words. The keyboard remembers which modifiers are down, so the order of calls matters and each
 * case starts with a new one.
 */
#include "common/keys/set1_keyboard.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/services.h"
#include "platform/runtime/runtime.h"
#include "tests/support/type_ahead.h"

namespace window {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies into a plain vector, so that a result compares directly with the byte lists in the
// tables.
Bytes Of(const pc::set1::Bytes& k) {
  return Bytes(k.begin(), k.end());
}

// SDL's scancodes are the keys' HID usages, which the keyboard takes.
struct Set1Keyboard {
  // Carries the held modifiers from one call to the next; a Down left without its Up changes what
  // Pause and Print Screen send later.
  keys::Set1Keyboard keyboard;
  pc::set1::Bytes Down(SDL_Scancode sc) { return keyboard.Down(static_cast<uint16_t>(sc)); }
  pc::set1::Bytes Up(SDL_Scancode sc) { return keyboard.Up(static_cast<uint16_t>(sc)); }
};

// The code as one number: the make code in the low byte, E0h in the high byte for a prefixed key,
// and 0 for a key without a single code.
uint16_t Set1Code(SDL_Scancode sc) {
  return keys::Set1CodeOfUsage(static_cast<uint16_t>(sc));
}

struct KeyCase {
  SDL_Scancode scancode;
  // An empty list means that no byte may be sent: Pause has no break bytes, and a key the PC lacks
  // has neither kind.
  Bytes make, breaks;
};

// For a plain key the break code is the make code with bit 7 set, so A gives 1Eh down and 1Eh +
// 80h = 9Eh up. A prefixed key repeats E0h before both.
TEST(Set1Keyboard, EachKeySendsItsMakeCodeDownAndItsBreakCodeUp) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
      {SDL_SCANCODE_1, {0x02}, {0x82}},
      {SDL_SCANCODE_0, {0x0B}, {0x8B}},
      {SDL_SCANCODE_EQUALS, {0x0D}, {0x8D}},
      {SDL_SCANCODE_BACKSPACE, {0x0E}, {0x8E}},
      {SDL_SCANCODE_TAB, {0x0F}, {0x8F}},
      {SDL_SCANCODE_Q, {0x10}, {0x90}},
      {SDL_SCANCODE_P, {0x19}, {0x99}},
      {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
      {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
      {SDL_SCANCODE_A, {0x1E}, {0x9E}},
      {SDL_SCANCODE_L, {0x26}, {0xA6}},
      {SDL_SCANCODE_APOSTROPHE, {0x28}, {0xA8}},
      {SDL_SCANCODE_GRAVE, {0x29}, {0xA9}},
      {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
      {SDL_SCANCODE_BACKSLASH, {0x2B}, {0xAB}},
      {SDL_SCANCODE_NONUSHASH, {0x2B}, {0xAB}},
      {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
      {SDL_SCANCODE_M, {0x32}, {0xB2}},
      {SDL_SCANCODE_SLASH, {0x35}, {0xB5}},
      {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
      {SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
      {SDL_SCANCODE_LALT, {0x38}, {0xB8}},
      {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
      {SDL_SCANCODE_CAPSLOCK, {0x3A}, {0xBA}},
      {SDL_SCANCODE_F1, {0x3B}, {0xBB}},
      {SDL_SCANCODE_F10, {0x44}, {0xC4}},
      {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}, {0xC5}},
      {SDL_SCANCODE_SCROLLLOCK, {0x46}, {0xC6}},
      {SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
      {SDL_SCANCODE_KP_MINUS, {0x4A}, {0xCA}},
      {SDL_SCANCODE_KP_5, {0x4C}, {0xCC}},
      {SDL_SCANCODE_KP_PLUS, {0x4E}, {0xCE}},
      {SDL_SCANCODE_KP_0, {0x52}, {0xD2}},
      {SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}},
      {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},
      {SDL_SCANCODE_F11, {0x57}, {0xD7}},
      {SDL_SCANCODE_F12, {0x58}, {0xD8}},
      {SDL_SCANCODE_INTERNATIONAL1, {0x73}, {0xF3}},
      {SDL_SCANCODE_INTERNATIONAL3, {0x7D}, {0xFD}},
      // The grey keys of the enhanced keyboard: E0h, then the code of the key they copy.
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
      {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
      {SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
      {SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
      {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
      {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
      {SDL_SCANCODE_LGUI, {0xE0, 0x5B}, {0xE0, 0xDB}},
      {SDL_SCANCODE_RGUI, {0xE0, 0x5C}, {0xE0, 0xDC}},
      {SDL_SCANCODE_APPLICATION, {0xE0, 0x5D}, {0xE0, 0xDD}},
      // Alone, Print Screen comes wrapped in a fake left Shift; Pause is make and break at
      // once, on the way down.
      {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      // Keys a PC keyboard does not have send nothing.
      {SDL_SCANCODE_F13, {}, {}},
      {SDL_SCANCODE_AUDIOMUTE, {}, {}},
      {SDL_SCANCODE_UNKNOWN, {}, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    Set1Keyboard keyboard;
    EXPECT_EQ(Of(keyboard.Down(c.scancode)), c.make);
    // A second Down with no Up between is how a held key repeats. The whole make sequence is
    // wanted again, including prefixes and Print Screen's fake Shift.
    EXPECT_EQ(Of(keyboard.Down(c.scancode)), c.make) << "the typematic repeat";
    EXPECT_EQ(Of(keyboard.Up(c.scancode)), c.breaks);
  }
}

TEST(Set1Keyboard, NoTwoKeysShareACodeButTheTwoPositionsOfBackslash) {
  std::map<uint16_t, int> seen;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const uint16_t code = Set1Code(static_cast<SDL_Scancode>(sc));
    // Code 0 stands for keys without a code, which would all collide. NONUSHASH is left out
    // because it shares 2Bh with BACKSLASH by design.
    if (code == 0 || sc == SDL_SCANCODE_NONUSHASH) continue;
    // On a clash emplace keeps the earlier entry, so seen[code] in the message still names the
    // first key that had the code.
    EXPECT_TRUE(seen.emplace(code, sc).second)
        << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)) << " and "
        << SDL_GetScancodeName(static_cast<SDL_Scancode>(seen[code])) << " both send " << code;
    // Bit 7 has to stay free in a make code, since setting it is what marks the release.
    EXPECT_TRUE((code & 0x80) == 0 && (code >> 8 == 0 || code >> 8 == 0xE0)) << code;
  }
  // The 101-key keyboard's 101 keys: Pause and Print Screen are sequences, not codes.
  EXPECT_GE(seen.size(), 99u);
}

struct ChordCase {
  const char* name;
  // Pressed in this order before the key and not released until the case is over.
  std::vector<SDL_Scancode> held;
  SDL_Scancode key;
  Bytes make, breaks;
};

TEST(Set1Keyboard, PauseAndPrintScreenDependOnTheShiftKeysHeld) {
  const ChordCase cases[] = {
      {"Ctrl+Pause is Break",
       {SDL_SCANCODE_LCTRL},
       SDL_SCANCODE_PAUSE,
       {0xE0, 0x46, 0xE0, 0xC6},
       {}},
      {"right Ctrl+Pause", {SDL_SCANCODE_RCTRL}, SDL_SCANCODE_PAUSE, {0xE0, 0x46, 0xE0, 0xC6}, {}},
      {"Shift+Pause",
       {SDL_SCANCODE_LSHIFT},
       SDL_SCANCODE_PAUSE,
       {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5},
       {}},
      {"Shift+Print Screen",
       {SDL_SCANCODE_RSHIFT},
       SDL_SCANCODE_PRINTSCREEN,
       {0xE0, 0x37},
       {0xE0, 0xB7}},
      {"Ctrl+Print Screen",
       {SDL_SCANCODE_LCTRL},
       SDL_SCANCODE_PRINTSCREEN,
       {0xE0, 0x37},
       {0xE0, 0xB7}},
      {"Alt+Print Screen is SysRq", {SDL_SCANCODE_LALT}, SDL_SCANCODE_PRINTSCREEN, {0x54}, {0xD4}},
      {"Ctrl+Scroll Lock is the plain key",
       {SDL_SCANCODE_LCTRL},
       SDL_SCANCODE_SCROLLLOCK,
       {0x46},
       {0xC6}},
  };
  for (const ChordCase& c : cases) {
    SCOPED_TRACE(c.name);
    Set1Keyboard keyboard;
    // These bytes are dropped: only the modifier state they leave behind matters here.
    for (const SDL_Scancode sc : c.held) keyboard.Down(sc);
    EXPECT_EQ(Of(keyboard.Down(c.key)), c.make);
    // The modifier is still down at the release, so Shift+Print Screen ends with E0 B7 alone,
    // without the fake Shift's E0 AA. Break has already sent its E0 C6 on the way down.
    EXPECT_EQ(Of(keyboard.Up(c.key)), c.breaks);
  }
  // Once Ctrl is up again, Pause is Pause.
  Set1Keyboard keyboard;
  // If the release did not clear the Ctrl state, the Pause below would come out as Break, E0 46 E0
  // C6.
  keyboard.Down(SDL_SCANCODE_LCTRL);
  keyboard.Up(SDL_SCANCODE_LCTRL);
  EXPECT_EQ(Of(keyboard.Down(SDL_SCANCODE_PAUSE)), (Bytes{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
}

// Key events through the keyboard into the model's BIOS, as the window host delivers them.
struct Typed {
  // True twice running for one key is a typematic repeat, not a mistake in the table.
  bool down;
  SDL_Scancode scancode;
};

struct BiosCase {
  const char* name;
  std::vector<Typed> events;
  // Scan code in the high byte, character in the low one: 1E61h is key 1Eh with 'a' (61h), and
  // with Shift held it becomes 1E41h, 'A'.
  std::vector<uint16_t> words;  // the type-ahead buffer afterwards
  // 80h once Ctrl+Break has been seen, otherwise 0.
  uint8_t breakFlag;            // 0040:0071
};

// Two results are easy to misread. In the Ctrl+Pause case the A typed first is missing from the
// expected words, because Break empties the buffer and leaves a single zero word. Grey Up and
// keypad 8 share scan code 48h, and only the low byte, E0h or 0, tells them apart.
TEST(Set1Keyboard, TheModelsBiosMakesTheScanAsciiWordsOfTheBytes) {
  const SDL_Scancode A = SDL_SCANCODE_A, B = SDL_SCANCODE_B, LCtrl = SDL_SCANCODE_LCTRL;
  const BiosCase cases[] = {
      {"a", {{true, A}, {false, A}}, {0x1E61}, 0},
      {"Shift+a",
       {{true, SDL_SCANCODE_RSHIFT}, {true, A}, {false, A}, {false, SDL_SCANCODE_RSHIFT}},
       {0x1E41},
       0},
      {"a held: typematic repeats",
       {{true, A}, {true, A}, {true, A}, {false, A}},
       {0x1E61, 0x1E61, 0x1E61},
       0},
      {"grey Up and keypad 8",
       {{true, SDL_SCANCODE_UP}, {true, SDL_SCANCODE_KP_8}},
       {0x48E0, 0x4800},
       0},
      {"keypad Enter and /",
       {{true, SDL_SCANCODE_KP_ENTER}, {true, SDL_SCANCODE_KP_DIVIDE}},
       {0xE00D, 0xE02F},
       0},
      {"right Ctrl+Delete", {{true, SDL_SCANCODE_RCTRL}, {true, SDL_SCANCODE_DELETE}}, {0x93E0}, 0},
      {"F11 F12", {{true, SDL_SCANCODE_F11}, {true, SDL_SCANCODE_F12}}, {0x8500, 0x8600}, 0},
      {"Ctrl+Pause", {{true, A}, {true, LCtrl}, {true, SDL_SCANCODE_PAUSE}}, {0x0000}, 0x80},
      {"Ctrl+Scroll Lock", {{true, LCtrl}, {true, SDL_SCANCODE_SCROLLLOCK}}, {0x0000}, 0x80},
      // Pause holds the machine in the BIOS until a key goes down; that key is used up.
      {"Pause, then a, then b",
       {{true, SDL_SCANCODE_PAUSE}, {true, A}, {false, A}, {true, B}},
       {0x3062},
       0},
  };
  for (const BiosCase& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Machine machine(pc::Config{});
    // Delay and ReadPort below take no machine argument, so this one has to be attached before
    // they are called.
    machine.Attach();
    Set1Keyboard keyboard;
    uint64_t at = 0;
    for (const Typed& t : c.events) {
      const pc::set1::Bytes bytes = t.down ? keyboard.Down(t.scancode) : keyboard.Up(t.scancode);
      // All bytes of one event carry the same moment, so a sequence such as E0 53 stays together
      // and in order; the next event comes 10000 later.
      for (const uint8_t byte : bytes) machine.QueueKeyByte(at, byte);
      at += 10000;
    }
    // The BIOS takes the bytes as the program's service calls come, a port read each.
    for (int call = 0; call < 40; ++call) {
      // Forty rounds leave plenty of room: the longest case, Pause, then a, then b, queues 6 + 1 +
      // 1 + 1 = 9 bytes.
      Delay(10);
      ReadPort(0x60);
    }
    // Read only after the loop, since words reach the buffer as the BIOS works through the queued
    // bytes.
    const std::vector<uint16_t> words = testing_support::TakeTypeAhead(machine);
    EXPECT_EQ(words, c.words);
    // Segment 40h, offset 71h is linear address 471h, in the BIOS data area. The buffer alone
    // would not show whether Break was recorded.
    EXPECT_EQ(machine.memory().Read(FarPtr{0x40, 0x71}), c.breakFlag);
  }
}

}  // namespace
}  // namespace window
