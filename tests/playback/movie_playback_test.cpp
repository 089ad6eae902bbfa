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

// Every slot opens its own movie and counts what it holds within the chart's image budget: a
// movie that 19 ids name takes room for 2 slots of 8 MiB (3.4 MiB each), the third is refused
// with one line for the file, the rest silently, and a small still among them still loads.
TEST_F(BrokenMovie, ASlotPastTheImageBudgetIsRefusedWithOneLinePerFile) {
  if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "no ffmpeg to make movies with";
  const TestMovie movie = MakeTestMovie(dir, "m.mpg", {"-c:v", "mpeg1video", "-q:v", "2", "-g", "12"});
  ASSERT_FALSE(movie.frames.empty());
  Write("s.bmp", BuildBmp(Gradient(16, 16), BmpLayout{40, 24}));
  const auto base36 = [](int id) {
    const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return std::string{digits[id / 36], digits[id % 36]};
  };
  std::string chart = "#BPM 120\n#BMP" + base36(15) + " s.bmp\n";
  for (int id = 1; id <= 20; ++id) {
    if (id != 15) chart += "#BMP" + base36(id) + " m.mpg\n";
  }
  LogCapture log;
  setenv("VELMORA_IMAGE_BUDGET_MB", "8", 1);
  Play(chart + "#00104:01\n#00211:01\n");
  unsetenv("VELMORA_IMAGE_BUDGET_MB");
  for (int id = 1; id <= 20; ++id) {
    const bool expected = id <= 2 || id == 15;
    EXPECT_EQ(screen->ImageInSlot(id) != nullptr, expected) << "slot " << id;
  }
  EXPECT_NE(screen->MovieOfImage(screen->ImageInSlot(2)), screen->MovieOfImage(screen->ImageInSlot(1)));
  const std::string line = "CDDraw::LoadBmp " + (dir.path() / "m.mpg").string() +
                           " refused: the chart's images would take more than 8 MiB (VELMORA_IMAGE_BUDGET_MB)\n";
  const std::string text = log.text();
  const std::size_t first = text.find(line);
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
}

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
