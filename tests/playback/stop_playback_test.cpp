// Stops in playback: the picture stands still for a stop's length while the Time counter runs,
// a bar at a stop's position does not move it, and a seek into or past stops keeps the layout.
#include <gtest/gtest.h>

#include <initializer_list>

#include "playback/playback_state.h"
#include "playback/playfield_layout.h"
#include "tests/playback/playback_rig.h"
#include "video/sprites.h"

namespace {

// At 120 BPM and multiplier 1.0: 64 pixels per measure of 2000 ms, 32 pixels per second.
class StopPlayback : public PlaybackRig {
 protected:
  int BarY(int measure) const { return g_pBarList[measure].nChannel; }
  // Runs a frame at each time, the bar of `measure` at `y` in each.
  void ExpectBarAt(int measure, int y, std::initializer_list<int> times) {
    for (int t : times) {
      Frame(t);
      EXPECT_EQ(BarY(measure), y) << "at " << t;
    }
  }
  bool TimeShowsSeconds(int seconds) const {
    return ShowsGlyph(kSpriteDigit0 + seconds % 10, playfield::kTimeSecondsX, playfield::kTimeCounterY);
  }
};

// Measure 1 starts at 3000; its stop at position 0.5 holds the clock from 4000 to 6000, so
// measure 2 starts at 7000.
const char kMidMeasureStop[] = "#BPM 120\n#STOP01 192\n#00109:0001\n#00211:01\n";

TEST_F(StopPlayback, ThePictureStandsStillForTheStopWhileTheTimeRuns) {
  Play(kMidMeasureStop);
  ASSERT_EQ(g_nStopCount, 1);
  Frame(3500);
  EXPECT_EQ(BarY(2), 265 - 48) << "measure 2 lies 0.75 measures ahead, the stop not counted";
  for (int t : {4000, 4001, 5000, 5999, 6000}) {
    Frame(t);
    Frame(t);  // the stop is reached in a frame and holds from the next on
    EXPECT_EQ(BarY(2), 265 - 32) << "at " << t << ": half a measure above the stop";
    EXPECT_TRUE(TimeShowsSeconds(t / 1000)) << "the Time counter runs on at " << t;
  }
  Frame(6500);
  EXPECT_EQ(BarY(2), 265 - 16);
  Frame(7000);
  EXPECT_EQ(BarY(2), 265);
}

// A stop on measure 2's line: the bar and measure 2's note come before it, at 5000; the bar
// fires while the stop holds, and must not take the picture from it.
const char kStopOnTheLine[] = "#BPM 120\n#STOP01 192\n#00209:01\n#00211:01\n#00311:01\n";

TEST_F(StopPlayback, ABarAtTheStopsPositionDoesNotMoveIt) {
  Play(kStopOnTheLine);
  ExpectBarAt(3, 265 - 64, {5000, 5001, 5002, 6000, 6999});
  ExpectBarAt(3, 265 - 32, {8000});
}

TEST_F(StopPlayback, ASeekToAMeasureWithAStopOnItsLineStandsThere) {
  g_nStartMeasure = 2;
  Play(kStopOnTheLine);
  EXPECT_EQ(g_nSeekOffset, 4999);
  EXPECT_EQ(g_nStopCursor, 0);
  EXPECT_EQ(g_pStopList[0].bDone, 0) << "a stop on the measure's line lies in it, still ahead";
  ExpectBarAt(3, 265 - 64, {5000, 5001, 6500});
  ExpectBarAt(3, 265 - 48, {7500});
}

// A tempo change in measure 1 (to 240: a measure per 1000 ms) and a stop of 192 in measure 2
// (1000 ms at 240): a seek to measure 4 lays measure 4 out from the stop, which lies after the
// change, so that measure 4's bar reaches the judge line at its own time.
TEST_F(StopPlayback, ASeekPastAStopLaysTheMeasureOutFromIt) {
  g_nStartMeasure = 4;
  Play("#BPM 120\n#00103:F0\n#STOP01 192\n#00209:0001\n#00511:01\n");
  ASSERT_EQ(g_nStopCount, 1);
  EXPECT_EQ(g_pStopList[0].bDone, 1);
  const int bar4 = g_pBarList[4].nTime;
  EXPECT_EQ(bar4, 3000 + 1000 + 1000 + 1000 + 1000);
  Frame(bar4);
  EXPECT_EQ(BarY(4), 265);
  Frame(bar4 + 1000);
  EXPECT_EQ(BarY(5), 265);
}

}  // namespace
