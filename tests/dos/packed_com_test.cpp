// The packed .COM's layout: the stub's parameter words, where the copy goes, how much memory
// is asked for, and the block that must give the image back.
#include "common/pack/packed_com.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/pack/lz_gamma.h"

namespace {

// A stand-in for the unpacker: a few instructions, then its three parameter words.
std::vector<uint8_t> Stub(size_t codeBytes) {
  std::vector<uint8_t> stub(codeBytes + 6, 0);
  std::fill_n(stub.begin(), codeBytes, uint8_t{0x90});
  return stub;
}

std::vector<uint8_t> Patterned(size_t bytes) {
  std::vector<uint8_t> image(bytes);
  for (size_t i = 0; i < bytes; ++i) image[i] = static_cast<uint8_t>((i % 97) ^ (i / 300));
  return image;
}

std::vector<uint8_t> Noise(size_t bytes) {
  std::mt19937 random(7);
  std::vector<uint8_t> image(bytes);
  for (uint8_t& b : image) b = static_cast<uint8_t>(random());
  return image;
}

uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct Fitting {
  const char* name;
  std::vector<uint8_t> image;
  uint32_t memoryTop;
};

class PackedCom : public testing::TestWithParam<Fitting> {};

TEST_P(PackedCom, HoldsTheImageAndWhereItsCopyMayGo) {
  const std::vector<uint8_t> stub = Stub(40);
  const Fitting& c = GetParam();
  std::vector<uint8_t> com;
  pack::Layout layout;
  std::string error;
  ASSERT_TRUE(pack::PackCom(stub, c.image, c.memoryTop, com, layout, error)) << error;

  // The stub as it was, then its words: paragraphs needed, the copy's offset, the file.
  EXPECT_TRUE(std::equal(stub.begin(), stub.end() - 6, com.begin()));
  const size_t words = stub.size() - 6;
  EXPECT_EQ(WordAt(com, words), layout.neededParagraphs);
  EXPECT_EQ(WordAt(com, words + 2), layout.copyAt);
  EXPECT_EQ(WordAt(com, words + 4), com.size());
  EXPECT_EQ(layout.unpackerBytes, stub.size());
  EXPECT_EQ(layout.packedBytes, com.size() - stub.size());

  // The copy lies past the image to be made and past the file it is made from.
  EXPECT_GE(layout.copyAt, 0x100 + c.image.size());
  EXPECT_GE(layout.copyAt, 0x100 + com.size());
  // The run's own top and the copy with the unpacker's few words above it fit the memory.
  const uint32_t needed = layout.neededParagraphs * 16u;
  EXPECT_GE(needed, c.memoryTop);
  EXPECT_GE(needed, layout.copyAt + com.size() + 16);
  EXPECT_LE(needed, 0x10000u);

  const std::vector<uint8_t> block(com.begin() + static_cast<std::ptrdiff_t>(stub.size()),
                                   com.end());
  std::vector<uint8_t> image;
  ASSERT_TRUE(pack::LzUnpack(block, c.image.size(), image));
  EXPECT_TRUE(image == c.image);
}

INSTANTIATE_TEST_SUITE_P(
    Images, PackedCom,
    testing::Values(Fitting{"TheRunNeedsMoreThanTheCopy", Patterned(6000), 0xF000},
                    Fitting{"TheCopyNeedsMoreThanTheRun", Patterned(20000), 0x5000},
                    // Packing makes it larger: the copy must still clear the file.
                    Fitting{"IncompressibleAndSmall", Noise(300), 0x1000}),
    [](const auto& p) { return std::string(p.param.name); });

struct Refusal {
  const char* name;
  std::vector<uint8_t> stub;
  std::vector<uint8_t> image;
  uint32_t memoryTop;
};

class PackedComRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(PackedComRefusal, SaysWhy) {
  std::vector<uint8_t> com;
  pack::Layout layout;
  std::string error;
  EXPECT_FALSE(
      pack::PackCom(GetParam().stub, GetParam().image, GetParam().memoryTop, com, layout, error));
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PackedComRefusal,
    testing::Values(Refusal{"StubWithoutItsWords", std::vector<uint8_t>(20, 0x90), Patterned(1000),
                            0x8000},
                    Refusal{"ImageAboveItsOwnTop", Stub(40), Patterned(9000), 0x2000},
                    Refusal{"CopyPastTheSegment", Stub(40), Noise(40000), 0x10000},
                    Refusal{"EmptyImage", Stub(40), {}, 0x1000}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
