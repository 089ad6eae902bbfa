#include "tools/velmora-render/stop_rule.h"

#include <cstdlib>

#include "tools/velmora-render/render_output.h"

void StopRule::Observe(bool ended, std::int64_t spanEndMs, const std::int16_t* interleaved, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    const bool silent = std::abs(interleaved[2 * i]) <= kSilentLevel && std::abs(interleaved[2 * i + 1]) <= kSilentLevel;
    silentFrames_ = silent ? silentFrames_ + 1 : 0;
  }
  if (!ended) return;
  const bool quiet = silentFrames_ * 1000 >= static_cast<std::uint64_t>(kSilenceMs) * kOutputRate;
  done_ = quiet || spanEndMs >= chartEndMs_ + tailMs_;
}
