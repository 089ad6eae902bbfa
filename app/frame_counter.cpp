/*
 * Tick stores each frame's time in a ring, and GetFps divides 255 intervals by the time they span.
 */
#include "app/frame_counter.h"

#include "platform/winmm/winmm.h"

namespace {
constexpr std::uint32_t kFoldAt = 2 * kFrameRingSize;
constexpr std::uint32_t kIntervalsTimesMsPerSecond = (kFrameRingSize - 1) * 1000;
}  // namespace

void CFrameCounter::Tick() {
  nTicks[nFrames % kFrameRingSize] = timeGetTime();
  if (++nFrames == kFoldAt) nFrames = kFrameRingSize;
}

std::uint32_t CFrameCounter::GetFps() const {
  if (nFrames < kFrameRingSize) return 0;
  const std::uint32_t newest = nTicks[(nFrames - 1) % kFrameRingSize];
  // In a full ring the slot due for overwriting holds the oldest reading; a 4250 ms span gives
  // 255000 / 4250 = 60.
  const std::uint32_t oldest = nTicks[nFrames % kFrameRingSize];
  const std::uint32_t spanMs = newest - oldest;  // modulo 2^32: a timer wrap does no harm
  return spanMs == 0 ? 0 : kIntervalsTimesMsPerSecond / spanMs;
}
