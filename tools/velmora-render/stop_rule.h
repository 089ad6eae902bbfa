// When a render ends: at the first frame that finds playback at the end of the chart once the
// mix has been silent for a moment (kSilenceMs), or that lies `tailMs` or more past the chart's
// end, whichever comes first. That frame is not part of the render, so the output lasts from
// the start to within one frame after the end (or the end plus the tail).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSilenceMs = 500;
// Samples within this distance of zero count as silence (about -72 dBFS).
constexpr int kSilentLevel = 8;

class StopRule {
 public:
  StopRule(std::int64_t chartEndMs, std::int64_t tailMs) : chartEndMs_(chartEndMs), tailMs_(tailMs) {}

  // Asked after each frame is drawn: whether playback has ended, and the frame's chart time.
  bool StopsAt(bool ended, std::int64_t frameMs) const;
  // The sound of each frame that goes into the render (stereo, interleaved).
  void Listen(const std::int16_t* interleaved, std::size_t frames);

 private:
  std::int64_t chartEndMs_;
  std::int64_t tailMs_;
  std::uint64_t silentFrames_ = 0;  // audio frames of silence up to now, without a break
};
