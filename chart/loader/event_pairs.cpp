// Event pairs 16 bytes (8 pairs) at a time. Events are few among the pairs of a line and lie
// anywhere, so no pair gets a branch of its own: the narrow form walks the mask's set bits, a
// turn per event, each a load and a store that waits for it and a loop exit that is rarely
// foreseen; where the processor has SSSE3's byte shuffle (x86-64 has only SSE2 for sure, so it
// is asked once), each block's events are moved to its front by a shuffle looked up by the
// block's mask, and the block is stored whole. Where it also has AVX, the same code is built
// again in AVX's encoding, whose instructions leave their sources as they are: the SSE
// encoding copies a register before nearly every comparison here.
#include "chart/loader/event_pairs.h"

#include <algorithm>
#include <cstring>

#include "chart/loader/byte_blocks.h"
#include "chart/text_helpers.h"

namespace {

constexpr size_t kPairsPerBlock = kBlockBytes / 2;

// A lane of 0xFF for each byte of the block that is a base-36 digit other than 0, so worth more
// than 0 in an id: 1-9, A-Z, a-z.
ByteBlock NonZeroDigits(ByteBlock block) {
  return InRange(block, '1', '9') | InRange(block | 0x20, 'a', 'z');
}

uint32_t BlockEvents(const char* pairs) {
  return PairBits(NonZeroDigits(LoadBlock(pairs)), ByteBlock{});
}

// The mask of the whole blocks among the `count` pairs, 16 pairs at a time, then 8; `blocks` is
// how many pairs they hold. Inlined wherever it is used, in the caller's encoding.
inline __attribute__((always_inline)) uint64_t BlocksMask(const char* pairs, size_t count,
                                                          size_t& blocks) {
  uint64_t mask = 0;
  size_t k = 0;
  for (; k + 2 * kPairsPerBlock <= count; k += 2 * kPairsPerBlock) {
    const char* block = pairs + 2 * k;
    const uint32_t bits = PairBits(NonZeroDigits(LoadBlock(block)),
                                   NonZeroDigits(LoadBlock(block + kBlockBytes)));
    mask |= uint64_t{bits} << k;
  }
  if (k + kPairsPerBlock <= count) {
    mask |= uint64_t{BlockEvents(pairs + 2 * k)} << k;
    k += kPairsPerBlock;
  }
  blocks = k;
  return mask;
}

}  // namespace

// The whole blocks, then the rest one by one.
uint64_t EventMask(const char* pairs, size_t count) {
  size_t k;
  uint64_t mask = BlocksMask(pairs, count, k);
  for (; k < count; ++k) mask |= uint64_t{IsNonZeroId(pairs + 2 * k)} << k;
  return mask;
}

uint64_t KeepRunNarrow(const char* pairs, size_t count, char*& out) {
  const uint64_t mask = EventMask(pairs, count);
  for (uint64_t bits = mask; bits != 0; bits &= bits - 1) {
    std::memcpy(out, pairs + 2 * static_cast<size_t>(__builtin_ctzll(bits)), 2);
    out += 2;
  }
  return mask;
}

namespace {

// The pairs of the run from pair `first` on, of a line of `pairs`.
size_t RunLength(size_t pairs, size_t first) { return std::min(kPairsPerRun, pairs - first); }

// Inlined wherever it is used, so that the run's form is inlined in the caller's encoding.
template <typename Run>
inline __attribute__((always_inline)) size_t KeepRuns(const char* data, size_t pairs,
                                                      uint64_t* masks, char* out, Run run) {
  char* const start = out;
  for (size_t first = 0; first < pairs; first += kPairsPerRun) {
    *masks++ = run(data + 2 * first, RunLength(pairs, first), out);
  }
  return static_cast<size_t>(out - start) / 2;
}

}  // namespace

size_t CountLineEvents(const char* data, size_t pairs) {
  size_t count = 0;
  for (size_t first = 0; first < pairs; first += kPairsPerRun) {
    const uint64_t mask = EventMask(data + 2 * first, RunLength(pairs, first));
    count += static_cast<size_t>(__builtin_popcountll(mask));
  }
  return count;
}

namespace {

// Built into each of the two shuffled forms, in its own encoding.
#define SHUFFLE_INLINE SHUFFLE_TARGET inline __attribute__((always_inline))

// For each mask of 8 pairs, the byte order that puts its pairs' bytes first, in pair order.
struct PackOrders {
  uint8_t bytes[256][kBlockBytes];
};

constexpr PackOrders MakePackOrders() {
  PackOrders orders{};
  for (int mask = 0; mask < 256; ++mask) {
    int to = 0;
    for (int pair = 0; pair < 8; ++pair) {
      if ((mask >> pair & 1) == 0) continue;
      orders.bytes[mask][to++] = static_cast<uint8_t>(2 * pair);
      orders.bytes[mask][to++] = static_cast<uint8_t>(2 * pair + 1);
    }
  }
  return orders;
}

constexpr PackOrders kPackOrders = MakePackOrders();

// Writes the 16 bytes of `block` with the pairs of `mask` (8 bits) first.
SHUFFLE_INLINE void PackPairs(ByteBlock block, uint32_t mask, char* out) {
  const ByteBlock order = LoadBlock(reinterpret_cast<const char*>(kPackOrders.bytes[mask]));
  const ByteBlock packed = ShuffleBytes(block, order);
  std::memcpy(out, &packed, sizeof packed);
}

// Each block of 8 pairs among the first `blocks` pairs packed at its place, which the events
// before it in the mask give. The places do not wait on one another: moving on past each
// block's events in turn would make every store wait for the count of the block before.
// Unrolled where `blocks` is a whole run, so that the mask of the pairs before each block is a
// constant.
SHUFFLE_INLINE void PackBlocks(const char* pairs, uint64_t mask, size_t blocks, char* out) {
#pragma GCC unroll 8
  for (size_t block = 0; block < blocks; block += kPairsPerBlock) {
    const uint64_t before = mask & ((uint64_t{1} << block) - 1);
    PackPairs(LoadBlock(pairs + 2 * block), static_cast<uint32_t>(mask >> block) & 0xFF,
              out + 2 * __builtin_popcountll(before));
  }
}

// The mask of the run's whole blocks first, then the blocks packed, and the narrow form takes
// the rest. Most runs are whole.
SHUFFLE_INLINE uint64_t ShuffleRun(const char* pairs, size_t count, char*& kept) {
  size_t k;
  uint64_t mask = BlocksMask(pairs, count, k);
  char* const out = kept;
  if (k == kPairsPerRun) {
    PackBlocks(pairs, mask, kPairsPerRun, out);
  } else {
    PackBlocks(pairs, mask, k, out);
  }
  // The rest's characters after the blocks', whose stores may reach past their events.
  char* rest = out + 2 * __builtin_popcountll(mask);
  // A full run leaves no rest, and a mask shifted by all its 64 bits is undefined.
  if (k < count) mask |= KeepRunNarrow(pairs + 2 * k, count - k, rest) << k;
  kept = rest;
  return mask;
}

SHUFFLE_TARGET size_t KeepLineShuffled(const char* data, size_t pairs, uint64_t* masks,
                                       char* out) {
  return KeepRuns(data, pairs, masks, out, ShuffleRun);
}

SHUFFLE_VEX_TARGET size_t KeepLineShuffledVex(const char* data, size_t pairs, uint64_t* masks,
                                              char* out) {
  return KeepRuns(data, pairs, masks, out, ShuffleRun);
}

SHUFFLE_TARGET uint64_t ShuffleRunSse(const char* pairs, size_t count, char*& out) {
  return ShuffleRun(pairs, count, out);
}

SHUFFLE_VEX_TARGET uint64_t ShuffleRunVex(const char* pairs, size_t count, char*& out) {
  return ShuffleRun(pairs, count, out);
}

size_t KeepLineNarrow(const char* data, size_t pairs, uint64_t* masks, char* out) {
  return KeepRuns(data, pairs, masks, out, KeepRunNarrow);
}

bool EveryProcessor() { return true; }

using KeepLineForm = size_t (*)(const char* data, size_t pairs, uint64_t* masks, char* out);

KeepLineForm FormHere() {
  static const KeepLineForm form = [] {
    for (const LineForm& candidate : kLineForms) {
      if (candidate.canRun()) return candidate.keepLine;
    }
    return KeepLineNarrow;
  }();
  return form;
}

}  // namespace

const LineForm kLineForms[3] = {
    {"shuffled, AVX encoding", ProcessorHasVex, KeepLineShuffledVex, ShuffleRunVex},
    {"shuffled", ProcessorHasShuffle, KeepLineShuffled, ShuffleRunSse},
    {"narrow", EveryProcessor, KeepLineNarrow, KeepRunNarrow},
};

size_t KeepLine(const char* data, size_t pairs, uint64_t* masks, char* out) {
  return FormHere()(data, pairs, masks, out);
}
