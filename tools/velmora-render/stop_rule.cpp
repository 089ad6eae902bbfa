/*
 * Keeps a running count of silent audio frames and weighs it, with the chart time, once playback
 * has ended.
 */
#include "tools/velmora-render/stop_rule.h"

#include <cstdlib>

#include "tools/velmora-render/render_output.h"

bool StopRule::StopsAt(bool ended, std::int64_t frameMs) const {
  if (!ended) return false;
  // Multiplying both sides avoids rounding: at 44,100 Hz, 500 ms is reached at exactly 22,050
  // frames.
  const bool quiet = silentFrames_ * 1000 >= static_cast<std::uint64_t>(kSilenceMs) * kOutputRate;
  return quiet || frameMs >= chartEndMs_ + tailMs_;
}

void StopRule::Listen(const std::int16_t* interleaved, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    const bool silent = std::abs(interleaved[2 * i]) <= kSilentLevel && std::abs(interleaved[2 * i + 1]) <= kSilentLevel;
    silentFrames_ = silent ? silentFrames_ + 1 : 0;
  }
}
