// Sorting a chart's pointer tables into event order.
#pragma once

#include <cstdint>

#include "chart/chart.h"

// Puts the first `count` pointers of `table` in the order of CBMS::CompareEvents: by measure +
// position, then by channel; events equal in both keep their order in the table. The records
// do not move; their keys are finite and at least 0. Linear in `count` (a radix sort), so a
// chart of a million events sorts in a few passes over its pointers. Scratch: 32 bytes an
// event of the largest measure, and 8 bytes a pointer when the table is not in measure order
// already; false, with the table unchanged and nothing visited, when that memory cannot be had.
bool SortEvents(BmsEvent** table, int32_t count, const SortedMeasure& visit = nullptr);

// The same for a table that holds the events of each measure together, with keys from the
// measure number up to the next: group g, for g below `groups`, is table[groupStarts[g]] up to
// table[groupStarts[g + 1]]. Scratch: 32 bytes an event of the largest group.
bool SortGroupedEvents(BmsEvent** table, const int32_t* groupStarts, int32_t groups,
                       const SortedMeasure& visit = nullptr);
