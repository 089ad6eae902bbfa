// Chart text 16 bytes at a time: a block is compared as a whole (the compiler's vector
// extensions, which every target compiles), and the comparison's lanes, each 0 or 0xFF, become
// one bit per byte or per pair of bytes. On x86-64 a bit mask is one instruction (SSE2, which
// every such processor has, through the compiler's builtins); elsewhere the portable form makes
// the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t kBlockBytes = 16;

using ByteBlock = uint8_t __attribute__((vector_size(kBlockBytes)));
using SignedBytes = char __attribute__((vector_size(kBlockBytes)));
using SignedLanes = signed char __attribute__((vector_size(kBlockBytes)));
using ShortLanes = int16_t __attribute__((vector_size(kBlockBytes)));

inline ByteBlock LoadBlock(const char* bytes) {
  ByteBlock block;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the masks read bytes in memory order");

// Bit k set for each lane k of `lanes` that is 0xFF: each lane's top bit, gathered by a
// multiply whose other products land below the byte it fills.
inline uint32_t LaneBitsPortable(ByteBlock lanes) {
  uint64_t words[2];
  std::memcpy(words, &lanes, sizeof words);
  constexpr uint64_t kTopBits = 0x8080808080808080;
  constexpr uint64_t kGather = 0x0002040810204081;
  return static_cast<uint32_t>(((words[0] & kTopBits) * kGather) >> 56) |
         static_cast<uint32_t>(((words[1] & kTopBits) * kGather) >> 56) << 8;
}

inline uint32_t LaneBits(ByteBlock lanes) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<SignedBytes>(lanes)));
#else
  return LaneBitsPortable(lanes);
#endif
}

// Bit k set for each pair k of the 32 bytes of `first` and `second` that has a lane of 0xFF:
// the pairs' bits of the bytes' bits, every other one taken in turn.
inline uint32_t PairBitsPortable(ByteBlock first, ByteBlock second) {
  uint32_t bits = LaneBitsPortable(first) | LaneBitsPortable(second) << 16;
  bits = (bits | bits >> 1) & 0x55555555;
  bits = (bits | bits >> 1) & 0x33333333;
  bits = (bits | bits >> 2) & 0x0F0F0F0F;
  bits = (bits | bits >> 4) & 0x00FF00FF;
  return (bits | bits >> 8) & 0x0000FFFF;
}

inline uint32_t PairBits(ByteBlock first, ByteBlock second) {
#if defined(__SSE2__)
  // A pair's two lanes as one 16-bit lane, all ones for an empty pair; packed to bytes, whose
  // top bits are the empty pairs.
  const ShortLanes emptyFirst = reinterpret_cast<ShortLanes>(first) == 0;
  const ShortLanes emptySecond = reinterpret_cast<ShortLanes>(second) == 0;
  const SignedBytes empty = __builtin_ia32_packsswb128(emptyFirst, emptySecond);
  return ~static_cast<uint32_t>(__builtin_ia32_pmovmskb128(empty)) & 0xFFFF;
#else
  return PairBitsPortable(first, second);
#endif
}

// A lane of 0xFF for each byte from `low` to `high` (low <= high < 0x80): the range is moved to
// the bottom of the signed bytes, where one comparison takes it.
inline ByteBlock InRange(ByteBlock block, uint8_t low, uint8_t high) {
  const SignedLanes moved = reinterpret_cast<SignedLanes>(block + static_cast<uint8_t>(0x80 - low));
  return reinterpret_cast<ByteBlock>(moved < static_cast<signed char>(high - low - 0x7F));
}
