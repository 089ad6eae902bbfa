// Sorting a measure's share of a pointer table into event order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "chart/chart.h"

// The pair counts of a measure's lines joined into one grid, their least common multiple: every
// position i / n of those lines lies a whole number of steps into it, and distinct steps are
// distinct keys. 0 until a line joins; kNoGrid once the grid would be finer than kFinestGrid.
constexpr int32_t kNoGrid = -1;
constexpr int32_t kFinestGrid = 1 << 20;
int32_t JoinGridSlowly(int32_t grid, size_t pairs);
// The measure's lines are mostly of one length, which leaves the grid as it is.
inline int32_t JoinGrid(int32_t grid, size_t pairs) {
  return static_cast<size_t>(grid) == pairs ? grid : JoinGridSlowly(grid, pairs);
}

// Until its measure is sorted, an event's slot in the pointer table holds its sort entry rather
// than a pointer: the index of its record among the list's records and, in a measure with a grid,
// its step and channel above that, so that the sort reads the slots and not the records, unless
// it sorts by comparing.
// Steps lie below kFinestGrid (20 bits) and channels below 0x1000 (a code of two digits with
// kBgaDefChannel added), so both fit the entry's upper half.
constexpr int kEntryChannelBits = 12;
static_assert(sizeof(BmsEvent*) == sizeof(uint64_t), "an entry fills a pointer's slot");
static_assert(kFinestGrid <= 1 << (32 - kEntryChannelBits), "a step fits above the channel");

inline void PutSortEntry(BmsEvent** slot, uint32_t step, int32_t channel, int32_t record) {
  const uint64_t key = uint64_t{step} << kEntryChannelBits | static_cast<uint32_t>(channel);
  const uint64_t entry = key << 32 | static_cast<uint32_t>(record);
  std::memcpy(slot, &entry, sizeof entry);
}

// Puts the events of one measure in the order of CBMS::CompareEvents: by measure + position,
// then by channel; events equal in both keep their order in the table. The records do not move.
// Linear in the events (a radix sort over the few bits in which they differ) where that costs
// less than comparing; the loader sorts each measure as soon as it has stored it, while its
// records are still in the caches.
class MeasureSorter {
 public:
  // Room for measures of up to `largest` events; false when memory runs out.
  bool Reserve(int32_t largest);
  // The `count` events of measure `measure`, whose slots hold sort entries of records in
  // `records`, become pointers in event order; `count` is at most the reserved size.
  // oneChannel: the events are known to share their channel. grid: the JoinGrid of the lines the
  // events come from; the events are then sorted by their entries' steps on it, which take far
  // fewer bits than the keys themselves when the positions are thirds or finer. Without a grid
  // the records' positions and channels are read.
  void Sort(BmsEvent** table, int32_t count, BmsEvent* records, int32_t measure, bool oneChannel,
            int32_t grid);

  struct Item {
    uint64_t key;  // the step on the grid, or the bits of nMeasure + dPos, a double >= 0 whose
                   // bits order like its value; or the differing bits of those and of the
                   // channel, packed
    BmsEvent* event;
  };

 private:
  std::unique_ptr<Item[]> items_;  // two arrays of the largest size, one after the other
  std::unique_ptr<uint64_t[]> entries_;  // the largest size
  int32_t largest_ = 0;
};
