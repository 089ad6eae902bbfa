// Times a benchmark's loop itself, so that a benchmark can report its time as a ratio to a
// baseline measured earlier in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Runs `body` once per iteration of `state`; the mean wall time of one, in nanoseconds.
template <typename Body>
double NsPerIteration(benchmark::State& state, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / static_cast<double>(state.iterations());
}
