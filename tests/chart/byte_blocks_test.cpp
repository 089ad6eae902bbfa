// The bit masks of byte blocks: the processor's one-instruction forms and the portable forms
// agree, lane by lane and pair by pair.
#include "chart/loader/byte_blocks.h"

#include <gtest/gtest.h>

#include <random>

namespace {

ByteBlock Lanes(uint32_t bits) {
  ByteBlock lanes{};
  for (size_t k = 0; k < kBlockBytes; ++k) lanes[k] = (bits >> k & 1) != 0 ? 0xFF : 0;
  return lanes;
}

TEST(ByteBlocks, MasksHaveOneBitPerLaneAndPerPair) {
  std::mt19937 random(3);
  std::vector<uint32_t> cases = {0, 0xFFFF, 0x0001, 0x8000, 0x5555, 0xAAAA, 0x0180};
  for (int i = 0; i < 200; ++i) cases.push_back(random() & 0xFFFF);
  for (const uint32_t first : cases) {
    const uint32_t second = first * 2654435761u >> 16 & 0xFFFF;
    EXPECT_EQ(LaneBits(Lanes(first)), first);
    EXPECT_EQ(LaneBitsPortable(Lanes(first)), first);
    uint32_t pairs = 0;
    const uint32_t bytes = first | second << 16;
    for (int k = 0; k < 16; ++k) pairs |= uint32_t{(bytes >> 2 * k & 3) != 0} << k;
    EXPECT_EQ(PairBits(Lanes(first), Lanes(second)), pairs) << std::hex << bytes;
    EXPECT_EQ(PairBitsPortable(Lanes(first), Lanes(second)), pairs) << std::hex << bytes;
  }
}

// Every byte value against ranges at the bottom, in the middle and at the top of ASCII.
TEST(ByteBlocks, RangesTakeExactlyTheirBytes) {
  const struct {
    uint8_t low, high;
  } ranges[] = {{0, '\n'}, {'1', '9'}, {'a', 'z'}, {'_', '_'}, {0, 0x7F}, {0x7F, 0x7F}};
  for (const auto& range : ranges) {
    for (int first = 0; first < 256; first += 16) {
      ByteBlock block;
      for (size_t k = 0; k < kBlockBytes; ++k) block[k] = static_cast<uint8_t>(first + k);
      const ByteBlock lanes = InRange(block, range.low, range.high);
      for (size_t k = 0; k < kBlockBytes; ++k) {
        const bool inside = block[k] >= range.low && block[k] <= range.high;
        EXPECT_EQ(lanes[k], inside ? 0xFF : 0) << int(block[k]) << " in " << int(range.low) << "-"
                                               << int(range.high);
      }
    }
  }
}

}  // namespace
