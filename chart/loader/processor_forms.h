// The loader's processor-specific forms, each beside the portable form that every other
// processor takes; no other file of the system asks which processor it is built for.
//
// Chosen as the loader is built: on x86-64, whose every processor has SSE2, a block's lane bits
// are one instruction (pmovmskb, with packsswb for pairs), and records may be written past the
// caches (movntdq, then sfence), through the compiler's builtins. Chosen once as the program
// runs: the byte shuffle of SSSE3 (pshufb) and the AVX encoding, which only some x86-64
// processors have; ProcessorHasShuffle and ProcessorHasVex ask, and the forms built for them
// (SHUFFLE_TARGET, SHUFFLE_VEX_TARGET) are picked from a table by the caller (event_pairs.cpp).
// Elsewhere the shuffle is a loop, which no probe ever lets run, and the targets are plain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t kBlockBytes = 16;

using ByteBlock = uint8_t __attribute__((vector_size(kBlockBytes)));
using SignedBytes = char __attribute__((vector_size(kBlockBytes)));
using SignedLanes = signed char __attribute__((vector_size(kBlockBytes)));
using ShortLanes = int16_t __attribute__((vector_size(kBlockBytes)));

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

// `block`'s bytes in the order of `order`'s: byte i of the result is byte order[i] of block.
inline ByteBlock ShuffleBytesPortable(ByteBlock block, ByteBlock order) {
  ByteBlock out{};
  for (size_t i = 0; i < kBlockBytes; ++i) out[i] = block[order[i] & (kBlockBytes - 1)];
  return out;
}

// Four 8-byte words at `to` (16-byte aligned) with plain stores.
inline void StoreWordsPortable(void* to, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  const uint64_t words[4] = {a, b, c, d};
  std::memcpy(to, words, sizeof words);
}

#if defined(__x86_64__)

#define SHUFFLE_TARGET __attribute__((target("ssse3,popcnt")))
#define SHUFFLE_VEX_TARGET __attribute__((target("avx,popcnt")))

inline uint32_t LaneBits(ByteBlock lanes) {
  return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<SignedBytes>(lanes)));
}

// A pair's two lanes as one 16-bit lane, all ones for an empty pair; packed to bytes, whose top
// bits are the empty pairs.
inline uint32_t PairBits(ByteBlock first, ByteBlock second) {
  const ShortLanes emptyFirst = reinterpret_cast<ShortLanes>(first) == 0;
  const ShortLanes emptySecond = reinterpret_cast<ShortLanes>(second) == 0;
  const SignedBytes empty = __builtin_ia32_packsswb128(emptyFirst, emptySecond);
  return ~static_cast<uint32_t>(__builtin_ia32_pmovmskb128(empty)) & 0xFFFF;
}

// Only in code built for SHUFFLE_TARGET or SHUFFLE_VEX_TARGET.
SHUFFLE_TARGET inline __attribute__((always_inline)) ByteBlock ShuffleBytes(ByteBlock block,
                                                                            ByteBlock order) {
  return reinterpret_cast<ByteBlock>(__builtin_ia32_pshufb128(
      reinterpret_cast<SignedBytes>(block), reinterpret_cast<SignedBytes>(order)));
}

inline bool ProcessorHasShuffle() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
}

inline bool ProcessorHasVex() {
  __builtin_cpu_init();
  return ProcessorHasShuffle() && __builtin_cpu_supports("avx");
}

// Whether StoreWordsPastCaches bypasses the caches here.
constexpr bool kStoresPastCaches = true;

// SSE2's streaming stores, through the compiler's builtins, which Clang spells its own way.
inline void StoreWordsPastCaches(void* to, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  using Half = long long __attribute__((vector_size(16)));
  Half* halves = static_cast<Half*>(to);
  const Half first{static_cast<long long>(a), static_cast<long long>(b)};
  const Half second{static_cast<long long>(c), static_cast<long long>(d)};
#if defined(__clang__)
  __builtin_nontemporal_store(first, halves);
  __builtin_nontemporal_store(second, halves + 1);
#else
  __builtin_ia32_movntdq(halves, first);
  __builtin_ia32_movntdq(halves + 1, second);
#endif
}

// After the last store past the caches: the stores are then in memory in the order made, for
// any thread that reads them later.
inline void FenceStoresPastCaches() { __builtin_ia32_sfence(); }

#else

#define SHUFFLE_TARGET
#define SHUFFLE_VEX_TARGET

inline uint32_t LaneBits(ByteBlock lanes) { return LaneBitsPortable(lanes); }
inline uint32_t PairBits(ByteBlock first, ByteBlock second) { return PairBitsPortable(first, second); }
inline ByteBlock ShuffleBytes(ByteBlock block, ByteBlock order) { return ShuffleBytesPortable(block, order); }
inline bool ProcessorHasShuffle() { return false; }
inline bool ProcessorHasVex() { return false; }
constexpr bool kStoresPastCaches = false;
inline void StoreWordsPastCaches(void* to, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  StoreWordsPortable(to, a, b, c, d);
}
inline void FenceStoresPastCaches() {}

#endif
