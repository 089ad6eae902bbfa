// Sorting a chart's pointer tables into event order.
#pragma once

#include <cstdint>

#include "chart/chart.h"

// Puts the first `count` pointers of `table` in the order of CBMS::CompareEvents: by measure +
// position, then by channel; events equal in both keep their order in the table. The records
// do not move. Linear in `count` (a radix sort), so a chart of a million events sorts in a few
// passes over its pointers; needs 32 bytes a pointer while it runs, and false, with the table
// unchanged, when that memory cannot be had.
bool SortEvents(BmsEvent** table, int32_t count);
