// The stepping of a render: frame n starts n × 1000 / fps ms and n × 44,100 / fps audio frames
// after the start, both cut toward zero from the exact product, so no rounding builds up (at
// 60 fps the frames are 16 or 17 ms apart, 16.667 ms on average, and each holds 735 audio
// frames).
#pragma once

#include <cstdint>

#include "tools/velmora-render/render_output.h"

struct FrameSteps {
  int fps;

  std::uint64_t MsAt(std::uint64_t frame) const { return frame * 1000 / static_cast<std::uint64_t>(fps); }
  std::uint64_t AudioFrameAt(std::uint64_t frame) const {
    return frame * kOutputRate / static_cast<std::uint64_t>(fps);
  }
  // How far the clock moves, and how much sound belongs, from frame n to frame n + 1.
  std::uint32_t MsStep(std::uint64_t frame) const { return static_cast<std::uint32_t>(MsAt(frame + 1) - MsAt(frame)); }
  std::uint32_t AudioSpan(std::uint64_t frame) const {
    return static_cast<std::uint32_t>(AudioFrameAt(frame + 1) - AudioFrameAt(frame));
  }
};
