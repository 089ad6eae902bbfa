// The baseline of the frame benchmarks: one plain memcpy of a 452 × 280 frame of 32-bit pixels,
// the least any way of drawing a frame could cost.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ns_per_iteration.h"

// The mean time of one copy, in nanoseconds, over the iterations of `state`.
inline double FrameMemcpyNs(benchmark::State& state) {
  constexpr int kFrameWidth = 452;
  constexpr int kFrameHeight = 280;
  std::vector<std::uint32_t> from(kFrameWidth * kFrameHeight, 0x00123456);
  std::vector<std::uint32_t> to(from.size());
  return NsPerIteration(state, [&] {
    std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}
