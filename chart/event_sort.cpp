// A stable least-significant-digit radix sort on (channel, measure + position): channel bytes
// first, then the bytes of the position key, each pass skipped when every event has the same
// byte there, as the high channel byte and the low key bytes of most charts do.
#include "chart/event_sort.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

struct Item {
  uint64_t key;  // bits of nMeasure + dPos: a double >= 0 whose bits order like its value
  BmsEvent* event;
};

constexpr int kBuckets = 256;
constexpr int kChannelBytes = 2;  // channels are below 0x1000
constexpr int kKeyBytes = 8;

uint64_t KeyOf(const BmsEvent* e) {
  const double key = e->nMeasure + e->dPos;
  uint64_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  return bits;
}

// Byte `digit` of an item: first the channel's bytes, then the key's, least significant first.
unsigned DigitOf(const Item& item, int digit) {
  if (digit < kChannelBytes)
    return (static_cast<uint32_t>(item.event->nChannel) >> (8 * digit)) & 0xFF;
  return static_cast<unsigned>(item.key >> (8 * (digit - kChannelBytes))) & 0xFF;
}

using Histograms = int32_t[kChannelBytes + kKeyBytes][kBuckets];

// One stable pass from `from` into `to` by one byte, whose counts are `histogram`; false,
// moving nothing, when every item has the same byte there.
bool SortByDigit(const Item* from, Item* to, int32_t count, int digit, int32_t* histogram) {
  for (int b = 0; b < kBuckets; ++b) {
    if (histogram[b] == count) return false;
  }
  int32_t total = 0;
  for (int b = 0; b < kBuckets; ++b) total += std::exchange(histogram[b], total);
  for (int32_t i = 0; i < count; ++i) to[histogram[DigitOf(from[i], digit)]++] = from[i];
  return true;
}

}  // namespace

bool SortEvents(BmsEvent** table, int32_t count) {
  Item* items = new (std::nothrow) Item[2 * static_cast<size_t>(count)];
  if (items == nullptr) return false;
  Item* from = items;
  Item* to = items + count;
  // The byte counts of every digit, taken in one pass: a pass moves items but not their bytes.
  Histograms histograms = {};
  for (int32_t i = 0; i < count; ++i) {
    from[i] = Item{KeyOf(table[i]), table[i]};
    for (int digit = 0; digit < kChannelBytes + kKeyBytes; ++digit)
      ++histograms[digit][DigitOf(from[i], digit)];
  }
  for (int digit = 0; digit < kChannelBytes + kKeyBytes; ++digit) {
    if (SortByDigit(from, to, count, digit, histograms[digit])) std::swap(from, to);
  }
  for (int32_t i = 0; i < count; ++i) table[i] = from[i].event;
  delete[] items;
  return true;
}
