// Event order in two steps. A counting sort groups the pointers by measure (the whole part of
// the key; a chart has at most 1,000 measures), then a stable least-significant-digit radix sort
// orders each measure by (measure + position, channel). A measure's events fit in the caches,
// so each radix pass runs over a few kilobytes, and a byte that is the same in every event of
// the measure, as most of the key's bytes are, costs no pass at all.
#include "chart/event_sort.h"

#include <algorithm>
#include <cstring>
#include <memory>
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
constexpr int kDigits = kChannelBytes + kKeyBytes;

// One group per measure a chart can have. A key past the last measure, which no loaded event
// has, shares the last group, where the radix sort still orders it by the whole key.
constexpr int32_t kLastGroup = kLastMeasureNumber + 1;

double KeyOf(const BmsEvent* e) { return e->nMeasure + e->dPos; }

uint64_t KeyBitsOf(const BmsEvent* e) {
  const double key = KeyOf(e);
  uint64_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  return bits;
}

// The group of a key: its whole part, so that ordering groups orders their keys.
int32_t GroupOf(const BmsEvent* e) {
  return static_cast<int32_t>(std::clamp(KeyOf(e), 0.0, static_cast<double>(kLastGroup)));
}

// Byte `digit` of (channel, key): first the channel's bytes, then the key's, least significant
// first.
unsigned ByteOf(uint32_t channel, uint64_t key, int digit) {
  if (digit < kChannelBytes) return (channel >> (8 * digit)) & 0xFF;
  return static_cast<unsigned>(key >> (8 * (digit - kChannelBytes))) & 0xFF;
}

// One stable counting pass from `from` into `to` by the byte that byteOf gives of an item.
template <typename Byte>
void SortByByte(const Item* from, Item* to, int32_t count, Byte byteOf) {
  int32_t next[kBuckets] = {};
  for (int32_t i = 0; i < count; ++i) ++next[byteOf(from[i])];
  int32_t total = 0;
  for (int b = 0; b < kBuckets; ++b) total += std::exchange(next[b], total);
  for (int32_t i = 0; i < count; ++i) to[next[byteOf(from[i])]++] = from[i];
}

// A key byte's pass reads only the items; a channel byte's reads the records too.
void SortByDigit(const Item* from, Item* to, int32_t count, int digit) {
  if (digit < kChannelBytes) {
    SortByByte(from, to, count, [digit](const Item& item) {
      return ByteOf(static_cast<uint32_t>(item.event->nChannel), 0, digit);
    });
  } else {
    SortByByte(from, to, count, [digit](const Item& item) { return ByteOf(0, item.key, digit); });
  }
}

// Sorts the `count` pointers at `from` into `to` (which may be the same place), using `items`
// (2 x count) as scratch. Only the bytes that differ between the items get a pass: a bit that
// is set in some items and clear in others is set in the OR of them all and clear in the AND.
void SortGroup(BmsEvent* const* from, BmsEvent** to, int32_t count, Item* items) {
  if (count < 2) {
    // An empty group has no byte that differs; a single event is in order already.
    if (count == 1) to[0] = from[0];
    return;
  }
  uint64_t keyOr = 0, keyAnd = ~uint64_t{0};
  uint32_t channelOr = 0, channelAnd = ~uint32_t{0};
  for (int32_t i = 0; i < count; ++i) {
    items[i] = Item{KeyBitsOf(from[i]), from[i]};
    keyOr |= items[i].key;
    keyAnd &= items[i].key;
    channelOr |= static_cast<uint32_t>(from[i]->nChannel);
    channelAnd &= static_cast<uint32_t>(from[i]->nChannel);
  }
  Item* sorted = items;
  Item* spare = items + count;
  for (int digit = 0; digit < kDigits; ++digit) {
    if (ByteOf(channelOr ^ channelAnd, keyOr ^ keyAnd, digit) == 0) continue;
    SortByDigit(sorted, spare, count, digit);
    std::swap(sorted, spare);
  }
  for (int32_t i = 0; i < count; ++i) to[i] = sorted[i].event;
}

// Where each group starts in the sorted table (first[g] .. first[g + 1]), the size of the
// largest, the highest group in use, and whether the table already lists the groups in order,
// as a chart written measure by measure does. Only groups 0..last are walked, so that a short
// chart pays for its own measures only.
struct Groups {
  int32_t first[kLastGroup + 2] = {};
  int32_t last = 0;
  int32_t largest = 0;
  bool inOrder = true;
};

void FindGroups(BmsEvent* const* table, int32_t count, Groups& groups) {
  int32_t previous = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t group = GroupOf(table[i]);
    ++groups.first[group + 1];
    groups.last = std::max(groups.last, group);
    groups.inOrder = groups.inOrder && group >= previous;
    previous = group;
  }
  for (int32_t g = 0; g <= groups.last; ++g) {
    groups.largest = std::max(groups.largest, groups.first[g + 1]);
    groups.first[g + 1] += groups.first[g];
  }
}

// The table's pointers grouped by measure, each group in table order.
void Regroup(BmsEvent* const* table, int32_t count, const Groups& groups, BmsEvent** grouped) {
  int32_t next[kLastGroup + 1];
  std::copy(groups.first, groups.first + groups.last + 1, next);
  for (int32_t i = 0; i < count; ++i) grouped[next[GroupOf(table[i])]++] = table[i];
}

}  // namespace

bool SortEvents(BmsEvent** table, int32_t count) {
  if (count < 2) return true;
  Groups groups;
  FindGroups(table, count, groups);
  std::unique_ptr<BmsEvent*[]> regrouped;
  if (!groups.inOrder) {
    regrouped.reset(new (std::nothrow) BmsEvent*[count]);
    if (regrouped == nullptr) return false;
  }
  std::unique_ptr<Item[]> items(new (std::nothrow) Item[2 * static_cast<size_t>(groups.largest)]);
  if (items == nullptr) return false;
  if (regrouped != nullptr) Regroup(table, count, groups, regrouped.get());
  BmsEvent* const* grouped = regrouped != nullptr ? regrouped.get() : table;
  for (int32_t g = 0; g <= groups.last; ++g) {
    const int32_t first = groups.first[g];
    SortGroup(grouped + first, table + first, groups.first[g + 1] - first, items.get());
  }
  return true;
}
