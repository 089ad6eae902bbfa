// The chart's time axis and the tempo rules that keep it finite.
//
// Times are milliseconds held as doubles; measure 0 starts at 1000, so there is one second
// before the first measure. A measure of length factor 1.0 lasts 240000 / BPM milliseconds.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

constexpr double kDefaultBpm = 130.0;
constexpr double kFirstMeasureStartMs = 1000.0;
constexpr double kMeasureMsAtOneBpm = 240000.0;  // four beats at one beat per minute
constexpr double kDefaultMeasureLength = 1.0;

// A tempo of zero or below, or one so far out of range that a measure's milliseconds are not
// a finite number, would make a measure last forever or run backwards. Such a value is never
// used: the #BPM line that gives it is ignored and a tempo event that would carry it is not
// stored.
inline bool IsUsableBpm(double bpm) {
  return std::isfinite(bpm) && bpm > 0.0 && std::isfinite(kMeasureMsAtOneBpm / bpm);
}

// Likewise for measure lengths: a length of zero or below would stop the clock inside a measure
// or run it backwards, so such a channel-02 line is ignored.
inline bool IsUsableMeasureLength(double length) { return std::isfinite(length) && length > 0.0; }

// A stop is some 192nds of a whole note; one of no length or less stops nothing.
constexpr double kStopUnitsPerWholeNote = 192.0;
inline bool IsUsableStopLength(double length) { return std::isfinite(length) && length > 0.0; }

// Whole milliseconds, halves rounded up. Times are never negative; a time beyond the int32
// range (absurd tempo and length values can reach it, or even infinity) becomes the largest
// int32, so such a record simply never comes.
inline int32_t RoundTimeMs(double ms) {
  constexpr int32_t kLatest = std::numeric_limits<int32_t>::max();
  if (!(ms < static_cast<double>(kLatest))) return kLatest;
  const int32_t whole = static_cast<int32_t>(ms);
  // Added rather than branched on: the fractions of a chart's times cannot be foreseen.
  return whole + static_cast<int32_t>(ms - whole >= 0.5);
}
