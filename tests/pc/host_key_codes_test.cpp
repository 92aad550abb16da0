/*
 * Checks the host key table from both of its lookups, then the set-1 codes that keys turn into.
 * Fixed samples are looked up by browser code and by HID usage, and a walk over the whole table
 * then looks for duplicates. The remaining tests turn characters into US-layout keys and codes
 * into press and release bytes. No test leaves state for another.
 */
#include "common/keys/host_key_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/keys/set1_keyboard.h"
#include "platform/pc/set1.h"

namespace {

// A host that knows keys by KeyboardEvent.code and one that knows them by HID usage reach the
// same row, so both send the same bytes.
struct CodeCase {
  const char* code;
  uint16_t usage;
  // An E0-prefixed key carries the prefix in the high byte, as in 0xE01C; 0 marks a row with no
  // single code here.
  uint16_t set1;
};

TEST(HostKeys, BrowserCodesAndHidUsagesNameTheSameKeys) {
  const CodeCase cases[] = {
      {"KeyA", 0x04, 0x1E},       {"KeyZ", 0x1D, 0x2C},
      {"Digit1", 0x1E, 0x02},     {"Digit0", 0x27, 0x0B},
      {"Enter", 0x28, 0x1C},      {"Escape", 0x29, 0x01},
      {"Space", 0x2C, 0x39},      {"IntlBackslash", 0x64, 0x56},
      {"F12", 0x45, 0x58},        {"NumpadEnter", 0x58, 0xE01C},
      {"ArrowUp", 0x52, 0xE048},  {"ControlRight", 0xE4, 0xE01D},
      {"MetaLeft", 0xE3, 0xE05B}, {"Pause", 0x48, 0},
      {"PrintScreen", 0x46, 0},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.code);
    const keys::HostKey* byCode = keys::HostKeyByCode(c.code);
    ASSERT_NE(byCode, nullptr);
    EXPECT_EQ(byCode->usage, c.usage);
    EXPECT_EQ(byCode->set1, c.set1);
    // Compares addresses, so both lookups must return the same row, not an equal copy.
    EXPECT_EQ(keys::HostKeyByUsage(c.usage), byCode);
  }
  EXPECT_EQ(keys::HostKeyByCode("F13"), nullptr);
  EXPECT_EQ(keys::HostKeyByCode(""), nullptr);
  EXPECT_EQ(keys::HostKeyByUsage(0x68), nullptr);  // F13
}

TEST(HostKeys, EachUsageHasOneRowAndEachCodeOneKeyButBackslash) {
  std::set<uint16_t> usages;
  std::set<std::string> codes;
  for (const keys::HostKey& k : keys::AllHostKeys()) {
    SCOPED_TRACE(k.code);
    EXPECT_TRUE(usages.insert(k.usage).second);
    // The ISO key left of Enter and the US backslash are one browser code and one PC key.
    if (std::string(k.code) != "Backslash") {
      EXPECT_TRUE(codes.insert(k.code).second);
    }
    // Looked up by usage only, because a code shared by two rows cannot lead back to both.
    EXPECT_EQ(keys::HostKeyByUsage(k.usage), &k);
  }
}

struct AsciiCase {
  char c;
  // 0 when no key types the character, as for 0x7F; `shifted` is then not compared.
  uint8_t make;
  bool shifted;
};

TEST(Set1, TheUsLayoutTypesEachPrintableCharacter) {
  const AsciiCase cases[] = {
      {' ', 0x39, false}, {'a', 0x1E, false}, {'A', 0x1E, true},  {'1', 0x02, false},
      {'!', 0x02, true},  {'~', 0x29, true},  {'`', 0x29, false}, {'|', 0x2B, true},
      {'z', 0x2C, false}, {'?', 0x35, true},  {'"', 0x28, true},  {'\x7F', 0, false},
      {'\r', 0, false},   {'\x1F', 0, false},
  };
  for (const AsciiCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    const pc::set1::AsciiKey k = pc::set1::UsKeyOf(c.c);
    EXPECT_EQ(k.make, c.make);
    if (c.make != 0) {
      EXPECT_EQ(k.shifted, c.shifted);
    }
  }
}

TEST(Set1, CodesBecomeTheirBytes) {
  using Bytes = std::basic_string<uint8_t>;
  auto of = [](const pc::set1::Bytes& b) { return Bytes(b.begin(), b.end()); };
  EXPECT_EQ(of(pc::set1::CodeBytes(0x1E, false)), (Bytes{0x1E}));
  // A release sets bit 7: 0x1E becomes 0x9E.
  EXPECT_EQ(of(pc::set1::CodeBytes(0x1E, true)), (Bytes{0x9E}));
  EXPECT_EQ(of(pc::set1::CodeBytes(pc::set1::Up, false)), (Bytes{0xE0, 0x48}));
  // Only the second byte takes the release bit, 0x48 to 0xC8; the E0 prefix stays as it is.
  EXPECT_EQ(of(pc::set1::CodeBytes(pc::set1::Up, true)), (Bytes{0xE0, 0xC8}));
}

}  // namespace
