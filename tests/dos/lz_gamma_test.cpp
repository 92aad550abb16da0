// The packer's stream read back by the decoder of unpacker.S, mirrored step for step: every
// input comes back whole, and a damaged stream is refused rather than read past its end.
#include "common/pack/lz_gamma.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Noise(size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data(bytes);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  return data;
}

// Text-mode art in small: character and attribute pairs, rows alike but for a few cells.
std::vector<uint8_t> Cells(size_t bytes) {
  std::vector<uint8_t> data(bytes);
  for (size_t i = 0; i < bytes; ++i)
    data[i] = i % 2 ? static_cast<uint8_t>(0x07 + (i / 1600) % 3)
                    : static_cast<uint8_t>((i % 160) * 7 % 11 == 3 ? 0xDB : 0x20);
  return data;
}

// Repeats that need the far offsets, the last offset again, and matches that overlap.
std::vector<uint8_t> FarRepeats() {
  std::vector<uint8_t> data = Noise(300, 3);
  const std::vector<uint8_t> far = data;
  std::vector<uint8_t> filler = Noise(40000, 4);
  data.insert(data.end(), filler.begin(), filler.end());
  data.insert(data.end(), far.begin(), far.end());  // 40,300 back
  for (int k = 0; k < 50; ++k) {                    // the same offset, a different byte between
    data.push_back(static_cast<uint8_t>(k));
    data.insert(data.end(), data.end() - 161, data.end() - 150);
  }
  data.insert(data.end(), 500, 0xAB);  // a run: a match overlapping itself
  return data;
}

struct Input {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Image() {
  std::ifstream in(GLOWUNP_COM_PATH, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RoundTrip : public testing::TestWithParam<Input> {};

TEST_P(RoundTrip, GivesTheInputBack) {
  const std::vector<uint8_t>& input = GetParam().bytes;
  std::vector<uint8_t> packed, back;
  ASSERT_TRUE(pack::LzPack(input, packed));
  ASSERT_TRUE(pack::LzUnpack(packed, input.size(), back));
  EXPECT_TRUE(back == input) << "made " << back.size() << " of " << input.size() << " bytes";
  // No stream may need more than the literals and a few bits a byte for them.
  EXPECT_LE(packed.size(), input.size() + input.size() / 8 + 8);
}

INSTANTIATE_TEST_SUITE_P(Inputs, RoundTrip,
                         testing::Values(Input{"Empty", {}}, Input{"OneByte", {0x4D}},
                                         Input{"AllOneByte", std::vector<uint8_t>(5000, 0x20)},
                                         Input{"Incompressible", Noise(3000, 1)},
                                         Input{"Cells", Cells(8000)},
                                         Input{"FarRepeatsAndRuns", FarRepeats()},
                                         Input{"AllOneByte64KiB", std::vector<uint8_t>(65536, 0)},
                                         Input{"Noise64KiB", Noise(65536, 2)},
                                         Input{"TheImage", Image()}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LzPack, ShrinksWhatRepeats) {
  std::vector<uint8_t> packed;
  ASSERT_TRUE(pack::LzPack(std::vector<uint8_t>(5000, 0x20), packed));
  EXPECT_LT(packed.size(), 20u);
  ASSERT_TRUE(pack::LzPack(Cells(8000), packed));
  EXPECT_LT(packed.size(), 800u);
}

TEST(LzUnpack, RefusesADamagedStream) {
  std::vector<uint8_t> packed, back;
  const std::vector<uint8_t> input = Cells(4000);
  ASSERT_TRUE(pack::LzPack(input, packed));
  // Cut short: the decoder would read past the stream.
  const std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_FALSE(pack::LzUnpack(cut, input.size(), back));
  // More output than the room given.
  EXPECT_FALSE(pack::LzUnpack(packed, input.size() - 1, back));
  // A match before the first byte: a new match right away, offset 1 with nothing made yet.
  EXPECT_FALSE(pack::LzUnpack({0x80 | 0x00, 0x00, 0x00}, 100, back));
}

}  // namespace
