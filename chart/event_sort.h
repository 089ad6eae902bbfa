// Sorting a chart's pointer tables into event order.
#pragma once

#include <cstdint>
#include <memory>

#include "chart/chart.h"

// Puts the first `count` pointers of `table` in the order of CBMS::CompareEvents: by measure +
// position, then by channel; events equal in both keep their order in the table. The records
// do not move; their keys are finite and at least 0. Linear in `count` (a radix sort), so a
// chart of a million events sorts in a few passes over its pointers. Scratch: 32 bytes an
// event of the largest measure, and 8 bytes a pointer when the table is not in measure order
// already; false, with the table unchanged, when that memory cannot be had.
bool SortEvents(BmsEvent** table, int32_t count);

// The same for the events of one measure at a time (keys from the measure number up to the
// next), with scratch for measures of up to a given size: the loader sorts each measure as
// soon as it has stored it, while its records are still in the caches.
class MeasureSorter {
 public:
  // Room for measures of up to `largest` events; false when memory runs out.
  bool Reserve(int32_t largest);
  // The `count` events of measure `measure`; `count` is at most the reserved size. oneChannel:
  // the events are known to share their channel.
  void Sort(BmsEvent** table, int32_t count, int32_t measure, bool oneChannel);

  struct Item {
    uint64_t key;  // bits of nMeasure + dPos, a double >= 0 whose bits order like its value; or
                   // the differing bits of those and of the channel, packed
    BmsEvent* event;
  };

 private:
  std::unique_ptr<Item[]> items_;  // two arrays of the largest size, one after the other
  int32_t largest_ = 0;
};
