// The frame update: bar and note layout from the judge line, firing times, tempo changes, lanes, absurd lengths.
#include <gtest/gtest.h>

#include "playback/counters.h"
#include "playback/playback_state.h"
#include "tests/gdi32/bmp_builder.h"
#include "tests/playback/playback_rig.h"
#include "video/sprites.h"

namespace {

// At 130 BPM and multiplier 1.0: 34.666... pixels per second, 64 pixels per 4/4 measure.
constexpr int kBar0YAtStart = 231;  // 265 - trunc(1000 x 34.666... x 0.001)

class FrameUpdate : public PlaybackRig {
 protected:
  // A bar record keeps its screen y in nChannel. Frame lays it out, so the value holds for the
  // latest Frame only.
  int BarY(int measure) const { return g_pBarList[measure].nChannel; }
  // A keyed bar line at y shows only its bottom row, y + 3; notes drawn later may cover the
  // left part, so the right part, beyond every note lane, is what tells.
  bool BarLineShown(int x, int y) const { return AllOf(RECT{x + 50, y + 3, x + 62, y + 4}, kWhite); }
  // The top border row of a note sprite whose left edge is x (its inside column x + 4).
  int NoteTop(int x, int from = 1) const { return FirstRowOf(x + 4, kGrey, from); }
};

TEST_F(FrameUpdate, LaysBarsOutFromTheJudgeLine) {
  Play("#00205:01\n");
  Frame(0);
  EXPECT_EQ(BarY(0), kBar0YAtStart);
  EXPECT_EQ(BarY(1), kBar0YAtStart - 64);
  EXPECT_TRUE(BarLineShown(20, kBar0YAtStart));
  EXPECT_TRUE(BarLineShown(20, kBar0YAtStart - 64));
  EXPECT_TRUE(ShowsGlyph(kSpriteDigit0, 13, kBar0YAtStart - 6)) << "measure number 0 above its bar";
  EXPECT_TRUE(ShowsGlyph(kSpriteDigit1, 13, kBar0YAtStart - 64 - 6));
  // The second player's lanes start 94 pixels to the right of the first's, at 114 instead of 20.
  EXPECT_FALSE(BarLineShown(114, kBar0YAtStart)) << "one player: no bar lines in the second lanes";
  EXPECT_EQ(Back(40, kBar0YAtStart + 2), kBlack) << "only the bottom row of the bar line lands";
}

TEST_F(FrameUpdate, PlacesANoteByItsDistanceIntoTheMeasure) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    g_fScrollScale = scale;
    Play("#00111:0001\n#00205:01\n");
    Frame(0);
    // The second of two slots is half a measure in: 32 pixels above bar 1 at scale 1, 64 at scale
    // 2.
    EXPECT_EQ(NoteTop(28), BarY(1) - static_cast<int>(32 * scale));
    // Rebuilds the rig by hand so that the next scale starts afresh; the last SetUp is paired with
    // gtest's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(FrameUpdate, ANoteFiresAtItsTimeAndABarLineOnlyAfterIt) {
  Play("#00111:01\n#00205:01\n");
  const int t = g_pBarList[1].nTime;
  // The only object of a measure sits in its first slot, so note and bar share one time and differ
  // only in when they fire: the note at t, the bar at t + 1.
  ASSERT_EQ(g_pKeyList[0].nTime, t);
  Frame(t - 1);
  EXPECT_EQ(g_pKeyList[0].bDone, 0);
  Frame(t);
  EXPECT_EQ(g_pKeyList[0].bDone, 1);
  EXPECT_NEAR(BarY(1), 265, 1) << "at the judge line, give or take the truncation";
  EXPECT_EQ(NoteTop(28, 200), BarY(1)) << "drawn once more, at the judge line, as it fires";
  EXPECT_EQ(g_pBarList[1].bDone, 0) << "a bar fires only once chart time is past it";
  EXPECT_TRUE(BarLineShown(20, BarY(1)));
  Frame(t + 1);
  EXPECT_EQ(g_pBarList[1].bDone, 1);
  EXPECT_EQ(g_pAnchor, &g_pBarList[1]);
  EXPECT_EQ(NoteTop(28, 200), -1) << "a played note is gone";
}

TEST_F(FrameUpdate, TempoChangesTakeOverTheScrolling) {
  // Channel 03 holds the tempo itself in hex, F0 for 240 and 3C for 60; channel 08 names an entry,
  // here #BPM01 with 90.
  Play("#BPM 120\n#BPM01 90\n#00103:F0\n#00203:3C\n#00208:01\n#00305:01\n");
  const PlayRecord& change = g_pBpmList[0];
  Frame(change.nTime);
  EXPECT_EQ(g_dBpm, 240.0);
  EXPECT_EQ(g_pAnchor, &change);
  Frame(change.nTime + 10);
  EXPECT_DOUBLE_EQ(g_dScrollRate, 64.0 * 1000 / (240000.0 / 240.0)) << "the next frame scrolls at 240";
  // At 240 BPM a measure lasts 1000 ms and the rate is 64 pixels a second. Ten ms past the change
  // bar 1 has moved 0.64 pixels, which truncates to 0, so it is still at 265.
  EXPECT_EQ(BarY(1), 265 - static_cast<int>(-10 * g_dScrollRate * 0.001));

  Frame(g_pBpmList[1].nTime);
  EXPECT_EQ(g_pBpmList[1].bDone + g_pBpmList[2].bDone, 2) << "both changes at one time fire together";
  // Fired the other way round, the two records would leave 60.
  EXPECT_EQ(g_dBpm, 90.0) << "the later record (channel 08) leaves its tempo";
}

TEST_F(FrameUpdate, DrawsEachKeyChannelInItsLane) {
  g_nStartMeasure = -1;
  Play("#PLAYER 1\n#00116:01\n#00127:01\n#00111:00000001\n#00131:01\n#00205:01\n");
  Frame(0);
  const int y = BarY(1);
  EXPECT_EQ(Back(24, y + 1), kRed) << "channel 16: outer lane, left of the first player's keys";
  EXPECT_EQ(Back(171, y + 1), kRed) << "channel 27: outer lane, right of the second player's keys";
  // The fourth of four slots is 0.75 of a measure in, 48 of its 64 pixels above the bar.
  EXPECT_EQ(NoteTop(28), y - 48) << "channel 11 at 0.75 of the measure";
  EXPECT_FALSE(BarLineShown(114, y)) << "second player's notes show, its bar lines do not";

  int channel31 = -1;
  for (int i = 0; i < g_nKeyCount; ++i) channel31 = g_pKeyList[i].nChannel == 0x31 ? i : channel31;
  // The record has to be in the list, or the check that it stays unplayed would prove nothing and
  // -1 would index before the array.
  ASSERT_GE(channel31, 0);
  Frame(g_pKeyList[channel31].nTime + 5);
  EXPECT_EQ(g_pKeyList[channel31].bDone, 0) << "channel 31 is neither drawn nor played";
}

TEST_F(FrameUpdate, BarsAboveTheTopAreLaidOutAfreshWhenTheMultiplierGrows) {
  Play("#00811:01\n");
  g_fScrollScale = 0.25f;
  Frame(0);
  // At a quarter of the speed, the 1000 ms before bar 0 are 8.67 pixels, cut to 8, and a measure
  // is 16 pixels high, which puts bar 8 at 129.
  ASSERT_EQ(BarY(8), 257 - 8 * 16) << "on screen at a quarter of the speed";
  ASSERT_EQ(NoteTop(28), BarY(8));

  g_fScrollScale = 4.0f;
  // The chart time is the same, only the multiplier differs: a measure is now 256 pixels high and
  // bar 8 belongs at -1921. A layout that stopped at the first bar above the top would leave it at
  // the old 129, with its note still on screen.
  Frame(0);
  EXPECT_EQ(BarY(0), 127);
  EXPECT_EQ(BarY(8), 127 - 8 * 256) << "not the y of the earlier frame";
  EXPECT_EQ(NoteTop(28), -1) << "the note of measure 8 is far above the top now";
}

TEST_F(FrameUpdate, AnAbsurdMeasureLengthLeavesTheRestFarAbove) {
  Play("#00102:1e300\n#00111:01\n#00211:01\n#00305:01\n");
  Frame(0);
  EXPECT_EQ(BarY(1), kBar0YAtStart - 64);
  // The length applies from bar 1 on, so bar 1 keeps its place. The distance to bar 2 is far
  // beyond the range of an int, so only a large negative y is asked for; one that wrapped to a
  // positive value would fail.
  EXPECT_LT(BarY(2), -1000000) << "beyond the endless measure";
  Frame(g_pBarList[1].nTime + 1);
  EXPECT_EQ(g_pKeyList[0].bDone, 1);
  EXPECT_EQ(g_pKeyList[1].bDone, 0);
}

TEST_F(FrameUpdate, TwoPlayerChartsDrawBarLinesOnBothSides) {
  Play("#PLAYER 3\n#00121:01\n#00205:01\n");
  Frame(0);
  EXPECT_TRUE(BarLineShown(20, kBar0YAtStart));
  EXPECT_TRUE(BarLineShown(114, kBar0YAtStart));
}

// The image area's pixel (x, y), 0..255 each.
class Images : public FrameUpdate {
 protected:
  // The area's top left corner is at (195, 1) on the back buffer, so the whole of it is RECT{195,
  // 1, 451, 257}.
  std::uint32_t Area(int x, int y) const { return Back(195 + x, 1 + y); }
  // Reads a part's own surface instead of the back buffer, which shows what was drawn to a layer
  // even when it is not displayed. Rows are pitchBytes apart, at four bytes a pixel.
  std::uint32_t Layer(int part, int x, int y) const {
    DDrawPixels p{};
    EXPECT_TRUE(DDrawGetPixels(screen->pPart[part], &p));
    return p.pixels[static_cast<std::size_t>(y) * (p.pitchBytes / 4) + x];
  }
  void WriteImage(const std::string& name, const Picture& picture) const {
    Write(name, BuildBmp(picture, BmpLayout{40, 24}));
  }
  void FireFirstImage() { Frame(g_pBgaList[0].nTime); }
};

TEST_F(Images, CentresAnImageThatFitsAndShowsTheTopLeftOfALargerOne) {
  const Picture small = Gradient(128, 128), large = Gradient(300, 300);
  WriteImage("small.bmp", small);
  WriteImage("large.bmp", large);
  Play("#BMP01 small.bmp\n#BMP02 large.bmp\n#00104:01\n#00204:02\n#00305:01\n");
  FireFirstImage();
  // Centred across only: (256 - 128) / 2 = 64 columns stay free on each side, while the image
  // starts at the top row.
  EXPECT_EQ(Area(64, 0), small.At(0, 0));
  EXPECT_EQ(Area(191, 127), small.At(127, 127));
  EXPECT_EQ(Area(63, 0), kBlack);
  EXPECT_EQ(Area(192, 0), kBlack);
  EXPECT_EQ(Area(64, 128), kBlack);

  Frame(g_pBgaList[1].nTime);
  for (int xy : {0, 100, 255}) EXPECT_EQ(Area(xy, xy), large.At(xy, xy)) << "at " << xy;
  EXPECT_EQ(Area(255, 0), large.At(255, 0));
}

TEST_F(Images, ChannelSixIsDrawnButNeverShown) {
  const Picture picture = Gradient(256, 256);
  WriteImage("poor.bmp", picture);
  Play("#BMP01 poor.bmp\n#00106:01\n#00205:01\n");
  FireFirstImage();
  EXPECT_EQ(Layer(kPartPoorLayer, 10, 10), picture.At(10, 10));
  EXPECT_TRUE(AllOf(RECT{195, 1, 451, 257}, kBlack));
}

TEST_F(Images, TheOverlayShowsTheBaseImageThroughItsBlack) {
  Picture base = Gradient(256, 256), overlay = Gradient(256, 256);
  for (int x = 0; x < 128; ++x) overlay.pixels[x] = kBlack;  // black start of the top row
  WriteImage("base.bmp", base);
  WriteImage("overlay.bmp", overlay);
  Play("#BMP01 base.bmp\n#BMP02 overlay.bmp\n#00104:01\n#00107:02\n#00205:01\n");
  // Both images start with measure 1, so this one frame fires base and overlay together.
  Frame(g_pBgaList[1].nTime);
  EXPECT_EQ(Area(5, 0), base.At(5, 0));
  EXPECT_EQ(Area(200, 0), overlay.At(200, 0));
  EXPECT_EQ(Area(5, 5), overlay.At(5, 5));
}

TEST_F(Images, ACutIsMovedInsideTheAreaAtItsEdges) {
  const Picture picture = Gradient(100, 100);
  WriteImage("cut.bmp", picture);
  Play("#BMP01 cut.bmp\n"
       "#BGA02 01 0 0 100 100 -20 -30\n"
       "#BGA03 01 0 0 100 100 200 220\n"
       "#00104:02\n#00204:03\n#00305:01\n");
  // Channel 04 with 0xF00 added marks an object that names a #BGA cut, not a whole image.
  ASSERT_EQ(g_pBgaList[0].nChannel, 0xF04);
  FireFirstImage();
  EXPECT_EQ(Area(0, 0), picture.At(20, 30)) << "a negative destination cuts the source's left and top";
  // Of 100 by 100 pixels, 20 columns and 30 rows are cut away, so the last source pixel lands at
  // (79, 69).
  EXPECT_EQ(Area(79, 69), picture.At(99, 99));
  EXPECT_EQ(Area(80, 0), kBlack);

  Frame(g_pBgaList[1].nTime);
  EXPECT_EQ(Area(200, 220), picture.At(0, 0));
  // From (200, 220) there is room for 56 columns and 36 rows, so the last source pixel shown is
  // (55, 35).
  EXPECT_EQ(Area(255, 255), picture.At(55, 35)) << "an overflowing destination cuts the right and bottom";
  EXPECT_EQ(Area(199, 220), kBlack);
}

TEST_F(FrameUpdate, TheEndOfTheChartFreezesAtTheStartMeasure) {
  const Picture picture = Gradient(64, 64);
  Write("end.bmp", BuildBmp(picture, BmpLayout{40, 24}));
  Play("#BMP01 end.bmp\n#00104:01\n#00111:01\n");
  Frame(g_pBgaList[0].nTime);
  // A 64-pixel image covers columns 96 to 159 of the area, so column 128 is inside it.
  ASSERT_NE(Back(195 + 128, 1), kBlack);
  // The cast drops any fraction, so lastStart is never past the measure's start and lastStart + 1
  // always is.
  const int lastStart = static_cast<int>(chart->pMeasures[chart->nMeasures - 1].dStart);
  Frame(lastStart);
  EXPECT_EQ(g_bPaused, 0) << "the end comes only past the last measure's start";
  Frame(lastStart + 1);
  EXPECT_EQ(g_bPaused, 1);
  EXPECT_EQ(g_nSeekOffset, 0);
  Frame(lastStart + 500);
  // Time has gone on by 500 ms, but a paused chart is laid out from its start.
  EXPECT_EQ(BarY(0), kBar0YAtStart) << "frozen at the start";
  EXPECT_TRUE(AllOf(RECT{195, 1, 451, 257}, kBlack));
  EXPECT_EQ(g_pKeyList[0].bDone, 0) << "ready to play again";
}

TEST_F(FrameUpdate, CountersPutTheirGlyphsInTheirCells) {
  Play("#00205:01\n");
  struct Glyph {
    int sprite;
    int x;
  };
  const auto expectCells = [this](int y, std::initializer_list<Glyph> glyphs, int firstEmptyX) {
    for (const Glyph& g : glyphs) EXPECT_TRUE(ShowsGlyph(g.sprite, g.x, y)) << "sprite " << g.sprite << " at " << g.x;
    EXPECT_TRUE(AllOf(RECT{firstEmptyX, y, firstEmptyX + 6, y + 9}, kBlack)) << "empty cell at " << firstEmptyX;
  };
  // Paints the background over the screen, or glyphs of the counter drawn before would remain in
  // cells that should be empty.
  const auto fresh = [this] { screen->Blt(0, 0, nullptr, kPartBackground); };

  fresh();
  DrawTimeCounter(65000);
  // 65000 ms is 1:05. The cell at 218 is for tens of minutes and stays empty below 10:00.
  expectCells(258, {{kSpriteDigit1, 224}, {kSpriteColon, 230}, {kSpriteDigit0, 236}, {kSpriteDigit5, 242}}, 218);
  fresh();
  DrawTimeCounter(0);
  expectCells(258, {{kSpriteDigit0, 224}, {kSpriteColon, 230}, {kSpriteDigit0, 236}, {kSpriteDigit0, 242}}, 218);
  fresh();
  DrawTimeCounter(600000);
  EXPECT_TRUE(ShowsGlyph(kSpriteDigit1, 218, 258)) << "tens of minutes from 10:00 on";

  fresh();
  DrawBarCounter(3, 7);
  expectCells(269, {{kSpriteDigit3, 218}, {kSpriteSlash, 224}, {kSpriteDigit7, 230}}, 236);
  fresh();
  DrawBarCounter(3, 10);
  // The current bar is right-aligned in as many cells as the total has digits, starting at 218. Of
  // 10 bars, the 3 goes to the second cell; of 105, the 0 goes to the third, at 230.
  expectCells(269, {{kSpriteDigit3, 224}, {kSpriteSlash, 230}, {kSpriteDigit1, 236}, {kSpriteDigit0, 242}}, 218);
  fresh();
  DrawBarCounter(0, 105);
  expectCells(269, {{kSpriteDigit0, 230}, {kSpriteSlash, 236}, {kSpriteDigit1, 242}, {kSpriteDigit0, 248},
                    {kSpriteDigit5, 254}}, 224);
  fresh();
  DrawBarCounter(5, 12);
  expectCells(269, {{kSpriteDigit5, 224}, {kSpriteSlash, 230}, {kSpriteDigit1, 236}, {kSpriteDigit2, 242}}, 218);

  fresh();
  DrawBpmCounter(90.5);
  expectCells(259, {{kSpriteDigit9, 285}, {kSpriteDigit0, 291}, {kSpritePoint, 297}, {kSpriteDigit5, 303},
                    {kSpriteDigit0, 309}}, 315);
  fresh();
  DrawBpmCounter(1000);
  // The counter starts at 285 whatever the tempo. 90.5 gets two decimals in five cells; 1000 gets
  // only one and ends in the sixth cell, at 315.
  expectCells(259, {{kSpriteDigit1, 285}, {kSpriteDigit0, 291}, {kSpriteDigit0, 297}, {kSpriteDigit0, 303},
                    {kSpritePoint, 309}, {kSpriteDigit0, 315}}, 321);
}

TEST_F(FrameUpdate, AFrameShowsTheCountersOfItsState) {
  Play("#BPM 130\n#01005:01\n");
  // Twelve measures of about 1.85 s end long before 65 s, yet the frame that passes the end must
  // still show its own time, 1:05.
  Frame(65000);
  EXPECT_TRUE(ShowsGlyph(kSpriteDigit1, 224, 258));
  EXPECT_TRUE(ShowsGlyph(kSpriteDigit5, 242, 258));
  EXPECT_TRUE(ShowsGlyph(kSpriteDigit1, 285, 259)) << "130.00";
  EXPECT_TRUE(ShowsGlyph(kSpriteDigit3, 291, 259));
  // Measures 0 to 10, the last one holding the object, and one bar more.
  EXPECT_EQ(g_nBarCount, 12);
}

}  // namespace
