// The process clock, virtual and real, and the multimedia timer's period.
#include <gtest/gtest.h>

#include "platform/kernel32/clock.h"
#include "platform/kernel32/kernel32.h"
#include "platform/winmm/winmm.h"

namespace {

// The clock is shared by the whole process, so a virtual one would leak into later tests. TearDown
// runs even after a failed assertion and puts the real clock back.
class VirtualClock : public ::testing::Test {
 protected:
  void TearDown() override { PlatformClockUseReal(); }
};

TEST_F(VirtualClock, StandsStillUntilSleepMovesIt) {
  PlatformClockUseVirtual(5000);
  EXPECT_EQ(timeGetTime(), 5000u);
  EXPECT_EQ(timeGetTime(), 5000u) << "reading the clock must not move it";
  Sleep(16);
  EXPECT_EQ(timeGetTime(), 5016u);
  PlatformClockAdvance(4);
  EXPECT_EQ(timeGetTime(), 5020u);
}

TEST_F(VirtualClock, WrapsAtTwoToThe32) {
  PlatformClockUseVirtual(0xFFFFFFF0u);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, of which the low 32 bits, 0x10, remain.
  Sleep(0x20);
  EXPECT_EQ(timeGetTime(), 0x10u);
  EXPECT_EQ(static_cast<DWORD>(timeGetTime() - 0xFFFFFFF0u), 0x20u)
      << "differences of wrapped readings stay right in unsigned arithmetic";
}

TEST_F(VirtualClock, ReadStepLetsBusyWaitsEnd) {
  // With a step of 1, each reading returns the time and then moves it on. `start` is 100, the loop
  // reads 101, 102 and 103, where the difference reaches 3, and the next reading is 104.
  PlatformClockUseVirtual(100, 1);
  const DWORD start = timeGetTime();
  while (timeGetTime() - start < 3) {
  }
  EXPECT_EQ(timeGetTime(), 104u);
}

TEST(RealClock, MovesAndSleeps) {
  PlatformClockUseReal();
  const DWORD start = timeGetTime();
  Sleep(20);
  // Only a lower bound is checked, since a busy machine may wake the thread late.
  const DWORD elapsed = timeGetTime() - start;
  EXPECT_GE(elapsed, 20u);
}

TEST(Timer, ReportsOneMillisecondMinimumPeriod) {
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_GE(caps.wPeriodMax, caps.wPeriodMin);
  EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), TIMERR_NOCANDO);
}

}  // namespace
