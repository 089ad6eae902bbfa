// Chart text 16 bytes at a time: a block is compared as a whole (the compiler's vector
// extensions, which every target compiles), and the comparison's lanes, each 0 or 0xFF, become
// one bit per byte or per pair of bytes (LaneBits, PairBits: processor_forms.h, where x86-64 has
// an instruction for each and the portable form makes the same bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/loader/processor_forms.h"

inline ByteBlock LoadBlock(const char* bytes) {
  ByteBlock block;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

// A lane of 0xFF for each byte from `low` to `high` (low <= high < 0x80): the range is moved to
// the bottom of the signed bytes, where one comparison takes it.
inline ByteBlock InRange(ByteBlock block, uint8_t low, uint8_t high) {
  const SignedLanes moved = reinterpret_cast<SignedLanes>(block + static_cast<uint8_t>(0x80 - low));
  return reinterpret_cast<ByteBlock>(moved < static_cast<signed char>(high - low - 0x7F));
}
