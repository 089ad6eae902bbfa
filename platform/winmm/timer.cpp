// The multimedia timer on top of the process clock.
#include "platform/kernel32/clock.h"
#include "platform/winmm/winmm.h"

namespace {
constexpr UINT kPeriodMinMs = 1;
constexpr UINT kPeriodMaxMs = 1000000;

bool ValidPeriod(UINT periodMs) { return periodMs >= kPeriodMinMs && periodMs <= kPeriodMaxMs; }
}  // namespace

DWORD timeGetTime() { return PlatformClockNowMs(); }

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT capsBytes) {
  // Both checks come before any write, so a null or short block is left untouched; a larger size
  // passes and gets the same two fields.
  if (caps == nullptr || capsBytes < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = kPeriodMinMs;
  caps->wPeriodMax = kPeriodMaxMs;
  return TIMERR_NOERROR;
}

// No request is counted or stored: 0 is refused, while 1 and 1000000 pass.
MMRESULT timeBeginPeriod(UINT periodMs) { return ValidPeriod(periodMs) ? TIMERR_NOERROR : TIMERR_NOCANDO; }

MMRESULT timeEndPeriod(UINT periodMs) { return ValidPeriod(periodMs) ? TIMERR_NOERROR : TIMERR_NOCANDO; }
