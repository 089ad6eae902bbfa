/*
 * Builds and records the position table of a line length that has none.
 */
#include "chart/loader/pair_positions.h"

const double* PairPositions::Make(size_t pairs) {
  double* table = static_cast<double*>(store_.Append(pairs * sizeof(double)));
  // The length's entry stays null, so a later call tries again.
  if (table == nullptr) return nullptr;
  const double n = static_cast<double>(pairs);
  for (size_t i = 0; i < pairs; ++i) table[i] = static_cast<double>(i) / n;
  tables_[pairs] = table;
  return table;
}
