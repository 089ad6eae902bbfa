// Stand-in for the parts of winmm that the system calls. This header: the multimedia timer and
// the result codes shared by winmm and msacm32. The RIFF file calls are in mmio.h.
//
//   timeGetTime      unsigned 32-bit milliseconds of the process clock (kernel32/clock.h);
//                    wraps at 2^32. Reads the virtual clock when that is switched on.
//   timeGetDevCaps   period range 1 ms to 1,000,000 ms.
//   timeBeginPeriod, timeEndPeriod
//                    accepted for periods in that range; Linux timers need no raising.
#pragma once

#include "platform/windows_types.h"

typedef UINT MMRESULT;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

struct TIMECAPS {
  UINT wPeriodMin;  // milliseconds
  UINT wPeriodMax;  // milliseconds
};

DWORD timeGetTime();
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT capsBytes);
MMRESULT timeBeginPeriod(UINT periodMs);
MMRESULT timeEndPeriod(UINT periodMs);
