#include "chart/loader/pair_positions.h"

#include <new>

const double* PairPositions::Make(size_t pairs) {
  std::unique_ptr<double[]>& table = tables_[pairs];
  table.reset(new (std::nothrow) double[pairs]);
  if (table == nullptr) return nullptr;
  const double n = static_cast<double>(pairs);
  for (size_t i = 0; i < pairs; ++i) table[i] = static_cast<double>(i) / n;
  return table.get();
}
