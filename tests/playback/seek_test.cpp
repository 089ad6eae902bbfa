// Seeking: the start values, a jump to a measure and the tempo in force there, refused measures, release.
#include <gtest/gtest.h>

#include "playback/playback_state.h"
#include "tests/playback/playback_rig.h"

namespace {

// Runs first in this program, before any chart touches the variables.
TEST(PlaybackStartValues, ScrollRateIsValidBeforeAnyChart) {
  // 240000 / BPM is the length of four beats in milliseconds, about 1846.15 at 130, and 64000
  // divided by that gives the rate.
  EXPECT_DOUBLE_EQ(g_dScrollRate, 64000.0 / (240000.0 / 130.0)) << "34.666... pixels per second";
  EXPECT_EQ(g_nStartMeasure, -1);
  EXPECT_EQ(g_bPaused, 1);
  EXPECT_EQ(g_pAnchor, nullptr);
}

// Tempo changes to 200 in measure 2 and to 150 in measure 4; events in measures 1, 2, 5, 8.
const char kChart[] =
    "#BPM 120\n"
    "#00111:01010101\n"
    "#00201:01\n"
    "#00203:C8\n"
    "#00403:96\n"
    "#00501:01\n"
    "#00511:0101\n"
    "#00804:01\n";

class Seek : public PlaybackRig {
 protected:
  void SetUp() override {
    PlaybackRig::SetUp();
    Play(kChart);
  }

  // Adding the flags gives the number of done records as long as bDone is 0 or 1.
  static int DoneCount(const PlayRecord* list, int count) {
    int done = 0;
    for (int i = 0; i < count; ++i) done += list[i].bDone;
    return done;
  }
};

TEST_F(Seek, ToTheStartLeavesEverythingPending) {
  // A value the seek would not produce, so the 0 below shows that the offset was written.
  int offset = 77;
  ASSERT_EQ(SeekPlayback(-1, &offset), 0);
  EXPECT_EQ(offset, 0);
  // With no tempo change passed, the first bar is the anchor.
  EXPECT_EQ(g_pAnchor, &g_pBarList[0]);
  EXPECT_EQ(g_dBpm, 120.0);
  for (int cursor : {g_nBgmCursor, g_nBgaCursor, g_nBpmCursor, g_nKeyCursor, g_nBarCursor}) EXPECT_EQ(cursor, 0);
  EXPECT_EQ(DoneCount(g_pKeyList, g_nKeyCount) + DoneCount(g_pBgmList, g_nBgmCount) +
                DoneCount(g_pBarList, g_nBarCount) + DoneCount(g_pBpmList, g_nBpmCount),
            0);
}

TEST_F(Seek, ToAMeasureMarksWhatLiesBeforeItDone) {
  int offset = 0;
  ASSERT_EQ(SeekPlayback(5, &offset), 0);
  EXPECT_EQ(offset, g_pBarList[5].nTime - 1) << "a millisecond early, so events at position 0 fire";
  EXPECT_EQ(DoneCount(g_pKeyList, g_nKeyCount), 4) << "measure 1's keys";
  EXPECT_EQ(g_nKeyCursor, 4);
  EXPECT_EQ(g_pKeyList[4].nMeasure, 5);
  EXPECT_EQ(g_pKeyList[4].bDone, 0) << "measure 5 at position 0 is still to come";
  // Measure 2's sound is passed, while the one in measure 5 is still to come.
  EXPECT_EQ(g_nBgmCursor, 1);
  EXPECT_EQ(g_nBarCursor, 5);
  // The only picture event lies in measure 8, after the target.
  EXPECT_EQ(g_nBgaCursor, 0);
  for (int i = 0; i < g_nBarCount; ++i) EXPECT_EQ(g_pBarList[i].nChannel, 0) << "bar y reset, bar " << i;
}

TEST_F(Seek, AppliesTheTempoChangesBeforeTheMeasure) {
  int offset = 0;
  ASSERT_EQ(SeekPlayback(4, &offset), 0);
  // Channel 03 holds the tempo in hexadecimal: C8 is 200. The 96 (150) sits exactly at measure 4,
  // so it is not applied yet.
  EXPECT_EQ(g_dBpm, 200.0);
  EXPECT_EQ(g_pAnchor, &g_pBpmList[0]) << "the measure-2 change anchors the picture";
  EXPECT_EQ(g_nBpmCursor, 1) << "the measure-4 change is next";
  EXPECT_DOUBLE_EQ(g_dScrollRate, 200.0 * 64000.0 / 240000.0);

  // The seek recomputes the rate with the current scale: 53.33 pixels per second becomes 106.67.
  g_fScrollScale = 2.0f;
  ASSERT_EQ(SeekPlayback(4, &offset), 0);
  EXPECT_DOUBLE_EQ(g_dScrollRate, 2 * 200.0 * 64000.0 / 240000.0);
}

TEST_F(Seek, RefusesAMeasurePastTheBarsAndChangesNothing) {
  int offset = 0;
  // A successful seek first gives the state values that differ from the start values, so a reset
  // by the refused seek would show.
  ASSERT_EQ(SeekPlayback(5, &offset), 0);
  const PlayRecord* anchor = g_pAnchor;
  const double bpm = g_dBpm;
  int kept = 1234;
  // Measures count from 0, so the bar count itself is the first number refused.
  EXPECT_EQ(SeekPlayback(g_nBarCount, &kept), 1);
  EXPECT_EQ(kept, 1234);
  EXPECT_EQ(g_nKeyCursor, 4);
  EXPECT_EQ(DoneCount(g_pKeyList, g_nKeyCount), 4);
  EXPECT_EQ(g_pAnchor, anchor);
  EXPECT_EQ(g_dBpm, bpm);
}

TEST_F(Seek, ReleaseKeepsOnlyTheBarList) {
  PlayRecord* bars = g_pBarList;
  const int barCount = g_nBarCount;
  // The bar list has a separate release, so both its pointer and its count must survive this call.
  ReleasePlayLists();
  EXPECT_EQ(g_pBgmList, nullptr);
  EXPECT_EQ(g_pBgaList, nullptr);
  EXPECT_EQ(g_pBpmList, nullptr);
  EXPECT_EQ(g_pKeyList, nullptr);
  EXPECT_EQ(g_nBgmCount + g_nBgaCount + g_nBpmCount + g_nKeyCount, 0);
  EXPECT_EQ(g_pBarList, bars);
  EXPECT_EQ(g_nBarCount, barCount);
}

class SeekSameTime : public PlaybackRig {};

TEST_F(SeekSameTime, TheLaterOfTwoChangesAtOnePositionDecides) {
  // Channel 03 sets 200 directly and channel 08 refers to #BPM01, which is 90. Both stand at the
  // start of measure 2, so the order of the list decides which one remains in force.
  Play("#BPM 120\n#BPM01 90\n#00203:C8\n#00208:01\n#00411:01\n");
  int offset = 0;
  ASSERT_EQ(SeekPlayback(3, &offset), 0);
  EXPECT_EQ(g_dBpm, 90.0) << "channel 08 sorts after 03 at the same position";
  EXPECT_EQ(g_pAnchor, &g_pBpmList[1]);
}

}  // namespace
