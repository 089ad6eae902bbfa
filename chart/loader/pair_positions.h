// Where the pairs of a channel line lie: pair i of n at position i / n, and i * (grid / n) steps
// into its measure's grid. The positions are worked out once for each n that the chart's lines
// have: a chart's lines come in a few lengths, and a look-up costs far less than a division. The
// values are the divisions' own, so positions are the same to the bit. The steps of the last
// line are kept for the next, which nearly always has the same length and grid: a division
// for each line is a wait that shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chart/loader/spool.h"

struct LinePlaces {
  // The n positions; null for a line longer than any kept, or when memory runs out, whose
  // positions are then divided out one by one.
  const double* positions;
  uint32_t stepsPerPair;  // 0 without a grid
};

class PairPositions {
 public:
  // A line of n pairs in a measure whose grid n divides, or that has none (0 or kNoGrid).
  LinePlaces For(size_t pairs, int32_t grid) {
    if (pairs != lastPairs_ || grid != lastGrid_) {
      lastPairs_ = pairs;
      lastGrid_ = grid;
      // Both fit 32 bits, whose division is faster.
      last_.stepsPerPair =
          grid > 0 ? static_cast<uint32_t>(grid) / static_cast<uint32_t>(pairs) : 0;
      last_.positions = PositionsFor(pairs);
    }
    return last_;
  }

 private:
  static constexpr size_t kLongestLine = 384;  // pairs: twice the finest grid charts use

  const double* PositionsFor(size_t pairs) {
    if (pairs > kLongestLine) return nullptr;
    const double* table = tables_[pairs];
    return table != nullptr ? table : Make(pairs);
  }
  const double* Make(size_t pairs);

  // The tables of the lengths met so far lie one after the other in the store, which frees
  // them all at once.
  const double* tables_[kLongestLine + 1] = {};
  Spool store_;
  size_t lastPairs_ = 0;
  int32_t lastGrid_ = 0;
  LinePlaces last_{nullptr, 0};
};
