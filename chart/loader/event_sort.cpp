// Event order within a measure: on a coarse grid one counting pass by step, over runs of one
// channel taken in channel order; otherwise a stable least-significant-digit radix sort by (step
// or key, channel). A measure's events fit in the caches, so each pass runs over a few
// kilobytes, and only the bits in which the measure's events differ, a dozen or so, get radix
// passes at all.
#include "chart/loader/event_sort.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <utility>

namespace {

using Item = MeasureSorter::Item;

constexpr int kBuckets = 256;

uint64_t BitsOf(double key) {
  uint64_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  return bits;
}

// The bits in which a set of values differ, from the lowest to the highest that does: only
// these order the set, since every value agrees on the bits outside them.
struct Window {
  int shift = 0;
  int width = 0;
};

Window DifferingBits(uint64_t diff) {
  if (diff == 0) return {};
  const int shift = __builtin_ctzll(diff);
  return {shift, 64 - __builtin_clzll(diff) - shift};
}

// A key of `width` bits sorted a digit at a time, in passes of at most 8 bits split evenly: 12
// bits take two passes of 6 bits, whose 64 counters cost less than 256 of a byte.
struct Digits {
  int passes;
  int bits;
};

Digits DigitsFor(int width) {
  const int passes = (width + 7) / 8;
  return {passes, passes == 0 ? 0 : (width + passes - 1) / passes};
}

// The radix passes over a key: each reads and writes every item and clears and sums its
// counters.
int64_t RadixCost(int width, int32_t count) {
  const Digits digits = DigitsFor(width);
  return int64_t{digits.passes} * (count + (int64_t{1} << digits.bits));
}

// Stable counting passes by the `width` bits of the items' keys from bit `low` up, a digit at a
// time from the low end, between `items` and `spare`; the last pass puts the events straight
// into the table. With no bits at all the items are in order as they are.
void RadixSort(Item* items, Item* spare, int32_t count, int low, int width, BmsEvent** table) {
  const Digits digits = DigitsFor(width);
  if (digits.passes == 0) {
    for (int32_t i = 0; i < count; ++i) table[i] = items[i].event;
    return;
  }
  const uint64_t digitMask = (uint64_t{1} << digits.bits) - 1;
  for (int pass = 0; pass < digits.passes; ++pass) {
    const int shift = low + pass * digits.bits;
    int32_t next[kBuckets];
    std::fill(next, next + (1 << digits.bits), 0);
    for (int32_t i = 0; i < count; ++i) ++next[items[i].key >> shift & digitMask];
    int32_t total = 0;
    for (int b = 0; b < (1 << digits.bits); ++b) total += std::exchange(next[b], total);
    const auto digitOf = [&](const Item& item) { return item.key >> shift & digitMask; };
    if (pass + 1 == digits.passes) {
      for (int32_t i = 0; i < count; ++i) table[next[digitOf(items[i])]++] = items[i].event;
    } else {
      for (int32_t i = 0; i < count; ++i) spare[next[digitOf(items[i])]++] = items[i];
      std::swap(items, spare);
    }
  }
}

// What a merge sort costs an item, in the units of RadixCost: its comparisons are branches that
// guess wrong often. A measure of few events, or of positions with many differing bits (thirds,
// as in 1/3, have every bit of the fraction set), is sorted by comparing when that costs less.
constexpr int64_t kMergeCostPerItem = 4;

bool InOrder(const Item& a, const Item& b) {
  if (a.key != b.key) return a.key < b.key;
  return a.event->nChannel <= b.event->nChannel;
}

// Stable merge of the sorted runs from[0, middle) and from[middle, end) into to.
void Merge(const Item* from, Item* to, int32_t middle, int32_t end) {
  int32_t a = 0, b = middle, out = 0;
  while (a < middle && b < end) to[out++] = InOrder(from[a], from[b]) ? from[a++] : from[b++];
  while (a < middle) to[out++] = from[a++];
  while (b < end) to[out++] = from[b++];
}

// A stable sort by (key, channel) of items with whole keys: insertion sort on short runs, then
// merges between the two arrays.
void MergeSort(Item*& sorted, Item*& spare, int32_t count) {
  constexpr int32_t kRun = 8;
  for (int32_t first = 0; first < count; first += kRun) {
    const int32_t end = std::min(count, first + kRun);
    for (int32_t i = first + 1; i < end; ++i) {
      const Item item = sorted[i];
      int32_t j = i;
      for (; j > first && !InOrder(sorted[j - 1], item); --j) sorted[j] = sorted[j - 1];
      sorted[j] = item;
    }
  }
  for (int32_t width = kRun; width < count; width *= 2) {
    for (int32_t first = 0; first < count; first += 2 * width) {
      const int32_t middle = std::min(count - first, width);
      const int32_t end = std::min(count - first, 2 * width);
      Merge(sorted + first, spare + first, middle, end);
    }
    std::swap(sorted, spare);
  }
}

// What the sort needs of one event, read from its slot's entry.
struct Entry {
  uint64_t key;  // a number that orders like the event's position
  uint64_t channel;
  BmsEvent* event;
};

// Sorts the `count` slots at `table` in place into pointers, using `items` (2 x count) as
// scratch; entryOf reads an event's key and channel from its slot. A bit that is set in some
// items and clear in others is set in the OR of them all and clear in the AND. Within a measure the
// differing bits of key and channel are few: the key's alone order the items when the channels
// are all alike, and otherwise both are packed into one number, (key bits, channel bits).
// Either way the passes read only the items: the slots are read once, and the channels wait in
// the scratch's second half until the keys are packed. A table known to hold one channel has its
// channels not looked at.
template <bool kOneChannel, typename EntryOf>
void SortGroup(BmsEvent** table, int32_t count, Item* items, EntryOf entryOf) {
  // An empty group has no bit that differs.
  if (count == 0) return;
  Item* spare = items + count;
  uint64_t keyOr = 0, keyAnd = ~uint64_t{0};
  uint64_t channelOr = 0, channelAnd = ~uint64_t{0};
  for (int32_t i = 0; i < count; ++i) {
    const Entry entry = entryOf(table + i);
    const uint64_t key = entry.key;
    items[i] = Item{key, entry.event};
    keyOr |= key;
    keyAnd &= key;
    if (kOneChannel) continue;
    const uint64_t channel = entry.channel;
    spare[i].key = channel;
    channelOr |= channel;
    channelAnd &= channel;
  }
  if (kOneChannel) channelOr = channelAnd;
  const Window key = DifferingBits(keyOr ^ keyAnd);
  const Window channel = DifferingBits(channelOr ^ channelAnd);
  const int width = key.width + channel.width;
  // Wider than 64 bits is beyond any radix sort's cost.
  if (width > 64 || RadixCost(width, count) > kMergeCostPerItem * count) {
    Item* sorted = items;
    MergeSort(sorted, spare, count);
    for (int32_t i = 0; i < count; ++i) table[i] = sorted[i].event;
    return;
  }
  if (channel.width == 0) return RadixSort(items, spare, count, key.shift, width, table);
  const uint64_t channelMask = (uint64_t{1} << channel.width) - 1;
  for (int32_t i = 0; i < count; ++i) {
    items[i].key = (items[i].key >> key.shift) << channel.width |
                   (spare[i].key >> channel.shift & channelMask);
  }
  RadixSort(items, spare, count, 0, width, table);
}

uint64_t ReadEntry(BmsEvent* const* slot) {
  uint64_t entry;
  std::memcpy(&entry, slot, sizeof entry);
  return entry;
}

uint64_t StepOf(uint64_t entry) { return entry >> (32 + kEntryChannelBits); }

BmsEvent* RecordOf(BmsEvent* records, uint64_t entry) {
  return records + static_cast<uint32_t>(entry);
}

uint64_t ChannelOf(uint64_t entry) {
  return entry >> 32 & ((uint64_t{1} << kEntryChannelBits) - 1);
}

// A measure on a grid of at most kBuckets steps, the usual case: one stable counting pass by
// the steps themselves, over copies of the entries. When the channels never fall along the table
// (one channel, or lines in channel order, as editors write them) the table's order already
// orders each step's events by channel. Otherwise the slots fall into runs of one channel (a
// line's events are one run or a few), and the pass visits the runs in channel order, stably.
// False, with the table as it was, when the channels change more than kMostRuns times, for which
// comparing runs would cost too much.
constexpr int kMostRuns = 64;

struct Run {
  uint64_t channel;
  int32_t first;
  int32_t end;
};

// Stable, and the runs are few.
void SortRuns(Run* runs, int count) {
  for (int i = 1; i < count; ++i) {
    const Run run = runs[i];
    int j = i;
    for (; j > 0 && runs[j - 1].channel > run.channel; --j) runs[j] = runs[j - 1];
    runs[j] = run;
  }
}

// The runs of the `count` entries (at least one), in table order; -1 when there are more than
// kMostRuns. Each entry extends the run it belongs to, so that a change of channel, which comes
// at no steady interval, costs no branch.
int FindRuns(const uint64_t* entries, int32_t count, Run* runs) {
  uint64_t previous = ChannelOf(entries[0]);
  int last = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t channel = ChannelOf(entries[i]);
    last += channel != previous;
    previous = channel;
    if (last == kMostRuns) return -1;
    runs[last].channel = channel;
    runs[last].end = i + 1;
  }
  runs[0].first = 0;
  for (int run = 1; run <= last; ++run) runs[run].first = runs[run - 1].end;
  return last + 1;
}

// next[step] is where the next event of that step goes.
void PlaceBySteps(const uint64_t* entries, int32_t first, int32_t end, BmsEvent* records,
                  int32_t* next, BmsEvent** table) {
  for (int32_t i = first; i < end; ++i) {
    table[next[StepOf(entries[i])]++] = RecordOf(records, entries[i]);
  }
}

// Counts the entries' steps into next and copies them to entries; whether their channels fall
// somewhere, which one channel never does.
template <bool kOneChannel>
bool CountSteps(BmsEvent* const* table, int32_t count, uint64_t* entries, int32_t* next) {
  uint64_t channel = 0;
  bool falls = false;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t entry = ReadEntry(table + i);
    entries[i] = entry;
    ++next[StepOf(entry)];
    if (kOneChannel) continue;
    falls |= ChannelOf(entry) < channel;
    channel = ChannelOf(entry);
  }
  return falls;
}

bool SortBySteps(BmsEvent** table, int32_t count, BmsEvent* records, bool oneChannel,
                 int32_t grid, uint64_t* entries) {
  int32_t next[kBuckets];
  std::fill(next, next + grid, 0);
  const bool falls = oneChannel ? CountSteps<true>(table, count, entries, next)
                                : CountSteps<false>(table, count, entries, next);
  Run runs[kMostRuns];
  runs[0] = Run{0, 0, count};
  int runCount = 1;
  if (falls) {
    runCount = FindRuns(entries, count, runs);
    if (runCount < 0) return false;
    SortRuns(runs, runCount);
  }
  int32_t total = 0;
  for (int32_t step = 0; step < grid; ++step) total += std::exchange(next[step], total);
  for (const Run* run = runs; run != runs + runCount; ++run) {
    PlaceBySteps(entries, run->first, run->end, records, next, table);
  }
  return true;
}

}  // namespace

bool MeasureSorter::Reserve(int32_t largest) {
  if (largest <= largest_) return true;
  items_.reset(new (std::nothrow) Item[2 * static_cast<size_t>(largest)]);
  entries_.reset(new (std::nothrow) uint64_t[static_cast<size_t>(largest)]);
  const bool reserved = items_ != nullptr && entries_ != nullptr;
  largest_ = reserved ? largest : 0;
  return reserved;
}

// Every event of the measure has its number, so without a grid only the positions are read.
void MeasureSorter::Sort(BmsEvent** table, int32_t count, BmsEvent* records, int32_t measure,
                         bool oneChannel, int32_t grid) {
  const auto stepOf = [records](BmsEvent* const* slot) {
    const uint64_t entry = ReadEntry(slot);
    return Entry{StepOf(entry), ChannelOf(entry), RecordOf(records, entry)};
  };
  const double start = measure;
  const auto bitsOf = [records, start](BmsEvent* const* slot) {
    BmsEvent* e = RecordOf(records, ReadEntry(slot));
    return Entry{BitsOf(EventKey(start, e->dPos)), static_cast<uint32_t>(e->nChannel), e};
  };
  Item* items = items_.get();
  if (grid > 0 && grid <= kBuckets &&
      SortBySteps(table, count, records, oneChannel, grid, entries_.get())) {
    return;
  }
  if (grid > 0 && oneChannel) {
    SortGroup<true>(table, count, items, stepOf);
  } else if (grid > 0) {
    SortGroup<false>(table, count, items, stepOf);
  } else if (oneChannel) {
    SortGroup<true>(table, count, items, bitsOf);
  } else {
    SortGroup<false>(table, count, items, bitsOf);
  }
}

int32_t JoinGridSlowly(int32_t grid, size_t pairs) {
  if (grid == kNoGrid || pairs > static_cast<size_t>(kFinestGrid)) return kNoGrid;
  const int64_t n = static_cast<int64_t>(pairs);
  if (grid == 0) return static_cast<int32_t>(n);
  const int64_t joined = grid / std::gcd(int64_t{grid}, n) * n;
  return joined > kFinestGrid ? kNoGrid : static_cast<int32_t>(joined);
}
