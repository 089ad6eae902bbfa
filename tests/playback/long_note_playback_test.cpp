// Long notes in the frame update: the body drawn from head to tail in the lane's colour, held at
// the judge line once the head has come, gone with the tail; a seek into a long note.
#include <gtest/gtest.h>

#include "playback/playback_state.h"
#include "tests/playback/playback_rig.h"

namespace {

// At 130 BPM and multiplier 1.0, at chart time 0: bar 1 at y 167, 64 pixels per measure.
constexpr int kBar1Y = 231 - 64;

class LongNotePlayback : public PlaybackRig {
 protected:
  // Rows from..to (exclusive) of column x all `colour`.
  bool Column(int x, int from, int to, std::uint32_t colour) const {
    return AllOf(RECT{x, from, x + 1, to}, colour);
  }
};

// Lane 0x11 (white, x 28) from measure 1's start to its middle; lane 0x12 (blue, x 36) as
// #LNOBJ from a key event at 0.25 to the ZZ event at 0.5; lane 0x16 (red, x 20) from 0.5 to
// measure 2's line.
const char kChart[] = "#LNOBJ ZZ\n#00151:0100\n#00151:0001\n#00112:0001ZZ00\n#00156:0001\n#00256:01\n";

TEST_F(LongNotePlayback, DrawsTheBodyFromHeadToTailInTheLanesColour) {
  Play(kChart);
  ASSERT_EQ(g_nLongCount, 6);
  Frame(0);
  const int tail = kBar1Y - 32;
  EXPECT_EQ(FirstRowOf(28 + 4, kGrey, 1), tail) << "the tail's note tops the bar";
  EXPECT_TRUE(Column(28 + 4, tail + 4, kBar1Y, kWhite)) << "white inside from the tail's note to the head's";
  EXPECT_TRUE(Column(28, tail + 4, kBar1Y, kGrey)) << "grey sides";
  EXPECT_TRUE(Column(28 + 8, tail + 4, kBar1Y, kGrey));
  EXPECT_TRUE(Column(28 + 4, kBar1Y, kBar1Y + 1, kGrey)) << "the head's note";
  EXPECT_TRUE(Column(36 + 4, kBar1Y - 32 + 4, kBar1Y - 16, kBlue)) << "#LNOBJ: from its tail to its key head";
  EXPECT_TRUE(Column(36 + 4, kBar1Y - 16 + 1, kBar1Y - 16 + 3, kBlue)) << "the key head, drawn by the key walk";
  EXPECT_TRUE(Column(20 + 4, kBar1Y - 64 + 4, kBar1Y - 32, kRed)) << "to the next measure's line";
  EXPECT_FALSE(Column(28 + 4, tail - 8, tail, kWhite)) << "nothing above the tail";
}

TEST_F(LongNotePlayback, HoldsAtTheJudgeLineOnceTheHeadHasComeAndGoesWithTheTail) {
  Play(kChart);
  const int head = g_pLongList[0].nTime;
  const int tail = g_pLongList[1].nTime;
  ASSERT_EQ(g_pLongList[0].nChannel, 0x51);
  Frame(head);
  Frame(head + (tail - head) / 2);
  const int tailY = FirstRowOf(28 + 4, kGrey, 1);
  EXPECT_NEAR(tailY, 265 - 16, 1) << "half the long note still to come";
  EXPECT_TRUE(Column(28 + 4, tailY + 4, 265, kWhite)) << "from the tail down to the judge line";
  EXPECT_TRUE(Column(28 + 4, 265, 269, kWhite)) << "over the judge line's rows, no head note left";
  Frame(tail);
  Frame(tail + 1);
  EXPECT_EQ(g_nLongCursor, 4) << "the white and the blue long notes are over";
  EXPECT_FALSE(Column(28 + 4, 200, 265, kWhite)) << "gone with its tail";
}

// A seek to measure 2 lands inside a red long note from measure 1's middle to measure 3's line:
// its head counts as come (silent, as everything before the measure), and it draws from the
// judge line up to its tail.
TEST_F(LongNotePlayback, ASeekIntoALongNoteDrawsItFromTheJudgeLine) {
  g_nStartMeasure = 2;
  Play("#00156:0001\n#00356:01\n#00111:01\n");
  ASSERT_EQ(g_nLongCount, 2);
  EXPECT_EQ(g_pLongList[0].bDone, 1) << "its head lies before the measure";
  EXPECT_EQ(g_pLongList[1].bDone, 0);
  EXPECT_EQ(g_nLongCursor, 0);
  Frame(g_pBarList[2].nTime);
  EXPECT_TRUE(Column(20 + 4, 265 - 64 + 4, 265, kRed)) << "a measure of body up from the judge line";
}

}  // namespace
