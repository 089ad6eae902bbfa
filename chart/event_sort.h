// Sorting a chart's pointer tables into event order.
#pragma once

#include <cstdint>

#include "chart/chart.h"

// Puts the first `count` pointers of `table` in the order of CBMS::CompareEvents: by measure +
// position, then by channel; events equal in both keep their order in the table. The records
// do not move; their keys are finite and at least 0. Linear in `count` (a radix sort), so a
// chart of a million events sorts in a few passes over its pointers. Scratch: 32 bytes an
// event of the largest measure, and 8 bytes a pointer when the table is not in measure order
// already; false, with the table unchanged, when that memory cannot be had.
bool SortEvents(BmsEvent** table, int32_t count);
