// A movie on channel 04: its pictures follow the chart time since its event on the virtual
// clock, stand still while paused, are where the chart time puts them after a seek, and end
// when another image replaces them or the chart ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ddraw/ddraw_control.h"
#include "playback/movie_playback.h"
#include "playback/playback_state.h"
#include "tests/gdi32/bmp_builder.h"
#include "tests/playback/playback_rig.h"
#include "tests/support/child_program.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_movie.h"

namespace {

// 120 BPM: measure 1 starts at 3000 ms, measure 2 at 5000, measure 3 at 7000; the movie starts
// with measure 1 and a still replaces it at measure 3.
const char kMovieChart[] =
    "#BPM 120\n#BMP01 movie.mpg\n#BMP02 still.bmp\n#00104:01\n#00304:02\n#00411:01\n";
constexpr int kMovieStartMs = 3000;

class MoviePlayback : public PlaybackRig {
 protected:
  void SetUp() override {
    if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "no ffmpeg to make movies with";
    PlaybackRig::SetUp();
    movie = MakeTestMovie(dir, "movie.mpg", {"-c:v", "mpeg1video", "-q:v", "2", "-g", "12"});
    ASSERT_FALSE(movie.frames.empty());
    Write("still.bmp", BuildBmp(Gradient(64, 64), BmpLayout{40, 24}));
    Play(kMovieChart);
  }

  // The largest channel difference between the base layer's movie area and ffmpeg's picture.
  int DifferenceFrom(std::size_t index) const {
    DDrawPixels p{};
    EXPECT_TRUE(DDrawGetPixels(screen->pPart[kPartBaseLayer], &p));
    const std::string& expected = movie.frames[index];
    int largest = 0;
    for (int y = 0; y < kTestMovieHeight; ++y) {
      for (int x = 0; x < kTestMovieWidth; ++x) {
        const std::uint32_t pixel = p.pixels[static_cast<std::size_t>(y) * (p.pitchBytes / 4) + x];
        const unsigned char* bgr = reinterpret_cast<const unsigned char*>(&expected[(y * kTestMovieWidth + x) * 3]);
        largest = std::max({largest, std::abs(static_cast<int>(pixel & 0xFF) - bgr[0]),
                            std::abs(static_cast<int>((pixel >> 8) & 0xFF) - bgr[1]),
                            std::abs(static_cast<int>((pixel >> 16) & 0xFF) - bgr[2])});
      }
    }
    return largest;
  }

  void ExpectPictureOfChartTime(int chartMs) const {
    const std::size_t index = movie.IndexAt(chartMs - kMovieStartMs);
    EXPECT_LE(DifferenceFrom(index), 2) << "chart time " << chartMs << ": not the movie's picture " << index;
  }

  TestMovie movie;
};

TEST_F(MoviePlayback, PicturesFollowTheChartTimeSinceTheEvent) {
  for (int t = 0; t < kMovieStartMs; t += 16) Frame(t);
  EXPECT_EQ(g_pMovie, nullptr);
  for (int t = kMovieStartMs; t < kMovieStartMs + 2000; t += 17) {
    Frame(t);
    ASSERT_NE(g_pMovie, nullptr) << t;
    ExpectPictureOfChartTime(t);
  }
}

TEST_F(MoviePlayback, APauseHoldsThePicture) {
  Frame(3500);
  ExpectPictureOfChartTime(3500);
  g_bPaused = 1;
  for (int t = 3516; t < 4500; t += 16) Frame(t);
  ExpectPictureOfChartTime(3500);
  // Resuming as the window does: the clock goes on from where it stood.
  g_nStartTick += 4500 - 3500;
  g_bPaused = 0;
  Frame(4600);
  ExpectPictureOfChartTime(3600);
}

TEST_F(MoviePlayback, ASeekPutsThePictureWhereTheChartTimeIs) {
  Frame(4000);
  for (int measure : {2, 1, 2}) {
    ASSERT_EQ(SeekPlayback(measure, &g_nSeekOffset), 0);
    // The clock restarts at the measure and the layers are cleared, as a jump does.
    g_nStartTick = g_nSampleTick;
    screen->FillPart(kPartBaseLayer, 0);
    const int start = g_nSeekOffset;
    Frame(chartTimeNow);  // chart time is the seek's offset
    // Seeking to measure 1 leaves the movie's event to fire at its time.
    if (start >= kMovieStartMs) ExpectPictureOfChartTime(start);
    Frame(chartTimeNow + 300);
    ExpectPictureOfChartTime(start + 300);
  }
}

TEST_F(MoviePlayback, AnotherImageEndsTheMovieAndASeekBeforeItStartsItAgain) {
  for (int t = 6900; t <= 7100; t += 50) Frame(t);
  EXPECT_EQ(g_pMovie, nullptr);
  ASSERT_EQ(SeekPlayback(4, &g_nSeekOffset), 0);
  EXPECT_EQ(g_pMovie, nullptr) << "the still came last before measure 4";
  ASSERT_EQ(SeekPlayback(0, &g_nSeekOffset), 0);
  EXPECT_EQ(g_pMovie, nullptr);
}

class BrokenMovie : public PlaybackRig {};

TEST_F(BrokenMovie, IsOneLineAndBlack) {
  LogCapture log;
  Write("broken.mpg", std::string(5000, 'x'));
  Play("#BPM 120\n#BMP01 broken.mpg\n#00104:01\n#00211:01\n");
  EXPECT_NE(log.text().find("CDDraw::LoadBmp " + (dir.path() / "broken.mpg").string() + " FormatError\n"),
            std::string::npos)
      << log.text();
  for (int t = 2900; t < 3500; t += 16) Frame(t);
  EXPECT_EQ(g_pMovie, nullptr);
  EXPECT_TRUE(AllOf(RECT{195, 1, 451, 257}, kBlack));
}

}  // namespace
