// The positions of a channel line's pairs, pair i of n at i / n, worked out once for each n that
// the chart's lines have: a chart's lines come in a few lengths, and a look-up costs far less than
// a division. The values are the divisions' own, so positions are the same to the bit.
#pragma once

#include <cstddef>
#include <memory>

class PairPositions {
 public:
  // The n positions of a line of n pairs; null for a line longer than any kept here, or when
  // memory runs out, whose positions are then divided out one by one. Asked once a line, and
  // nearly always of a length already worked out.
  const double* For(size_t pairs) {
    if (pairs > kLongestLine) return nullptr;
    const double* table = tables_[pairs].get();
    return table != nullptr ? table : Make(pairs);
  }

 private:
  static constexpr size_t kLongestLine = 384;  // pairs: twice the finest grid charts use

  const double* Make(size_t pairs);

  std::unique_ptr<double[]> tables_[kLongestLine + 1];
};
