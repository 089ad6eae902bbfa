// The frame-rate counter: the ring filling, the rate from evenly spaced frames, the fold at 512,
// a timer wrap inside the ring and frames within one millisecond.
#include <gtest/gtest.h>

#include "app/frame_counter.h"
#include "platform/kernel32/clock.h"

namespace {

struct Case {
  const char* name;
  std::uint32_t startMs;
  std::uint32_t stepMs;
  int frames;
  std::uint32_t fps;
};

TEST(FrameCounterTest, RateOverTheLast255Intervals) {
  const Case kCases[] = {
      {"255 frames: the ring is not full", 5000, 16, 255, 0},
      {"256 frames 16 ms apart: 255000 / 4080", 5000, 16, 256, 62},
      {"past the fold at 512", 5000, 16, 1000, 62},
      {"10 ms apart", 5000, 10, 300, 100},
      {"the timer wraps inside the ring", 0xFFFFF000u, 16, 600, 62},
      {"all in one millisecond: nothing to divide by", 5000, 0, 300, 0},
  };
  for (const Case& c : kCases) {
    // The clock is set before any tick and moves on only after each one, so 256 frames span 255
    // intervals, 4080 ms at 16 ms apart.
    PlatformClockUseVirtual(c.startMs);
    CFrameCounter counter;
    for (int i = 0; i < c.frames; ++i) {
      counter.Tick();
      PlatformClockAdvance(c.stepMs);
    }
    EXPECT_EQ(counter.GetFps(), c.fps) << c.name;
    // Once the ring is full the count must stay within 256 to 511, so the fold may not make it
    // look unfilled again.
    EXPECT_GE(counter.nFrames, c.frames >= 256 ? 256u : 0u) << c.name;
    EXPECT_LT(counter.nFrames, 512u) << c.name;
  }
  // The virtual clock is process-wide, so the real one is put back for later tests.
  PlatformClockUseReal();
}

TEST(FrameCounterTest, RateFollowsAChangeOfPace) {
  PlatformClockUseVirtual(0);
  CFrameCounter counter;
  for (int i = 0; i < 256; ++i, PlatformClockAdvance(10)) counter.Tick();
  EXPECT_EQ(counter.GetFps(), 100u);
  // The first of these ticks comes 10 ms after the last old one, so the span is 10 + 254 * 20 =
  // 5090 ms, and 255000 / 5090 rounds down to 50.
  for (int i = 0; i < 255; ++i, PlatformClockAdvance(20)) counter.Tick();
  EXPECT_EQ(counter.GetFps(), 50u) << "after 255 more frames only the new pace is in the ring";
  PlatformClockUseReal();
}

}  // namespace
