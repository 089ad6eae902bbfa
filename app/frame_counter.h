// CFrameCounter: the frame rate shown in the bottom right corner, from the timer readings of the
// last 256 frames kept in a ring. Constant work per frame, no allocation.
#pragma once

#include <cstdint>

constexpr std::uint32_t kFrameRingSize = 256;

class CFrameCounter {
 public:
  CFrameCounter() : nFrames(0) {}

  // Records the current timer reading as the time of one frame.
  void Tick();
  // Frames per second over the last 255 intervals, cut toward zero; 0 until 256 frames are in,
  // and 0 while all 256 lie within one millisecond (no span to measure).
  std::uint32_t GetFps() const;

  std::uint32_t nTicks[kFrameRingSize];  // timer readings, ms; a slot is read only once written
  // Frames recorded; folded from 512 back to 256, so >= 256 means the ring is full and the low
  // 8 bits are the next ring slot.
  std::uint32_t nFrames;
};
