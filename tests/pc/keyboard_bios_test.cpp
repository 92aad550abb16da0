// The keyboard BIOS on set-1 bytes straight from the controller: typing a character by its
// number on the keypad with Alt held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_data.h"
#include "platform/pc/machine.h"
#include "platform/pc/services.h"
#include "tests/support/case_name.h"
#include "tests/support/type_ahead.h"

namespace {

struct BytesCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> words;  // the type-ahead buffer afterwards
};

class AltKeypad : public testing::TestWithParam<BytesCase> {};

TEST_P(AltKeypad, StoresTheNumberTypedAsTheAltKeyComesUp) {
  const BytesCase& c = GetParam();
  pc::Machine machine(pc::Config{});
  machine.Attach();
  for (const uint8_t b : c.bytes) machine.QueueKeyByte(0, b);
  ReadPort(0x60);
  const std::vector<uint16_t> words = testing_support::TakeTypeAhead(machine);
  EXPECT_EQ(words, c.words);
  EXPECT_EQ(machine.memory().Read(BdaAt(BdaAltKeypad)), 0) << "the number is used up";
}

// Alt 38h (release B8h); keypad 0 52h, 1 4Fh, 2 50h, 3 51h, 5 4Ch, 6 4Dh, 7 47h.
INSTANTIATE_TEST_SUITE_P(
    Bytes, AltKeypad,
    testing::Values(
        BytesCase{"e acute is 130", {0x38, 0x4F, 0xCF, 0x51, 0xD1, 0x52, 0xD2, 0xB8}, {0x0082}},
        BytesCase{"A is 65", {0x38, 0x4D, 0xCD, 0x4C, 0xCC, 0xB8}, {0x0041}},
        BytesCase{"right Alt too", {0xE0, 0x38, 0x50, 0xD0, 0xE0, 0xB8}, {0x0002}},
        BytesCase{"257 is kept as 1", {0x38, 0x50, 0x4C, 0x47, 0xB8}, {0x0001}},
        BytesCase{"256 is 0: nothing", {0x38, 0x50, 0x4C, 0x4D, 0xB8}, {}},
        BytesCase{"Alt alone stores nothing", {0x38, 0xB8}, {}},
        BytesCase{"the grey Up is no digit", {0x38, 0xE0, 0x48, 0xE0, 0xC8, 0xB8}, {0x9800}},
        BytesCase{"with Ctrl there is no number", {0x1D, 0x38, 0x4F, 0xCF, 0xB8, 0x9D}, {}},
        BytesCase{"without Alt the keypad types its own", {0x4F, 0xCF}, {0x4F00}}),
    testing_support::CaseName<BytesCase>);

}  // namespace
