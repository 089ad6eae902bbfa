// When a render ends: once playback has reached the end of the chart, as soon as the mix has
// been silent for a moment (kSilenceMs) or the render has run `tailMs` past the chart's end,
// whichever comes first. Before the end nothing stops it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSilenceMs = 500;
// Samples within this distance of zero count as silence (about -72 dBFS).
constexpr int kSilentLevel = 8;

class StopRule {
 public:
  StopRule(std::int64_t chartEndMs, std::int64_t tailMs) : chartEndMs_(chartEndMs), tailMs_(tailMs) {}

  // After each frame: whether playback has ended, the chart time (ms) at which the frame's
  // span ends, and the span's sound (stereo, interleaved).
  void Observe(bool ended, std::int64_t spanEndMs, const std::int16_t* interleaved, std::size_t frames);
  bool Done() const { return done_; }

 private:
  std::int64_t chartEndMs_;
  std::int64_t tailMs_;
  std::uint64_t silentFrames_ = 0;  // audio frames of silence up to now, without a break
  bool done_ = false;
};
