// The movie reader: the picture at a time is FFmpeg's own picture of that time, in order, after
// seeks back and far ahead, past the end; files that do not decode are refused at once.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/mfreadwrite/movie_reader.h"
#include "tests/support/child_program.h"
#include "tests/support/riff.h"
#include "tests/support/test_movie.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kWidth = kTestMovieWidth;
constexpr int kHeight = kTestMovieHeight;
constexpr int kSeconds = kTestMovieSeconds;
constexpr int kFrameBytes = kWidth * kHeight * 3;

// The reader's picture as FFmpeg's raw frames hold one: top row first.
std::string TopDown(const std::vector<BYTE>& rows) {
  std::string picture;
  for (int y = kHeight - 1; y >= 0; --y) picture.append(reinterpret_cast<const char*>(&rows[y * kWidth * 3]), kWidth * 3);
  return picture;
}

int LargestDifference(const std::string& a, const std::string& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    largest = std::max(largest, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
  }
  return a.size() == b.size() ? largest : 256;
}

// Asks for the pictures every `stepMs` up to `endMs` and checks that they never go back; the
// identity of the last. -1 when the movie does not open.
std::int64_t PlayThrough(const std::string& path, int endMs, int stepMs) {
  HMOVIEREADER reader = nullptr;
  MovieFormat format{};
  if (MovieReaderOpen(path.c_str(), 256, 256, &reader, &format) != S_OK) return -1;
  std::vector<BYTE> rows(kFrameBytes);
  std::int64_t id = -1;
  std::int64_t last = -1;
  for (int t = 0; t < endMs; t += stepMs) {
    EXPECT_TRUE(SUCCEEDED(MovieReaderFrameAt(reader, t, rows.data(), kWidth * 3, &id)));
    EXPECT_GE(id, last) << t;
    EXPECT_LE(id, static_cast<std::int64_t>(t) * 1000 + kTestMovieFrameUs) << t;
    last = id;
  }
  MovieReaderClose(reader);
  return last;
}

class MovieReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "no ffmpeg to make movies with";
  }

  // Asks for each time in turn and checks the picture against FFmpeg's picture of that time.
  void ExpectPicturesAt(const TestMovie& movie, const std::vector<int>& times) {
    ASSERT_FALSE(movie.frames.empty()) << "ffmpeg could not make " << movie.path;
    HMOVIEREADER reader = nullptr;
    MovieFormat format{};
    ASSERT_EQ(MovieReaderOpen(movie.path.c_str(), 256, 256, &reader, &format), S_OK) << movie.path;
    ASSERT_EQ(format.nWidth, kWidth);
    ASSERT_EQ(format.nHeight, kHeight);
    std::vector<BYTE> rows(kFrameBytes);
    std::int64_t id = -1;
    for (int t : times) {
      const HRESULT result = MovieReaderFrameAt(reader, t, rows.data(), kWidth * 3, &id);
      ASSERT_TRUE(result == S_OK || result == MF_S_SAME_FRAME) << t;
      const std::size_t index = movie.IndexAt(t);
      // FFmpeg's converter and ours round the colours of the same decoded picture alike, within 2.
      EXPECT_LE(LargestDifference(TopDown(rows), movie.frames[index]), 2)
          << movie.path << " at " << t << " ms: not picture " << index;
      EXPECT_EQ(id, movie.timesUs[index]) << t;
    }
    EXPECT_EQ(MovieReaderClose(reader), S_OK);
  }

  TempDir dir;
};

const std::vector<int> kForward = {0, 1, 39, 40, 41, 500, 999, 1000, 1040, 2013, 3999, 5960, 5999, 6500, 9000};
// Back to earlier pictures, far ahead in one step, and back to the start.
const std::vector<int> kSeeking = {2500, 400, 5000, 1200, 1180, 0, 4040, 3000, 100};

TEST_F(MovieReaderTest, Mpeg1PicturesAreFfmpegsAtEachTime) {
  const TestMovie movie = MakeTestMovie(dir, "movie.mpg", {"-c:v", "mpeg1video", "-q:v", "2", "-g", "12"});
  ExpectPicturesAt(movie, kForward);
  ExpectPicturesAt(movie, kSeeking);
}

TEST_F(MovieReaderTest, H264PicturesWithReorderingAreFfmpegsAtEachTime) {
  const TestMovie movie =
      MakeTestMovie(dir, "movie.mp4", {"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "50", "-pix_fmt", "yuv420p"});
  ExpectPicturesAt(movie, kForward);
  ExpectPicturesAt(movie, kSeeking);
}

TEST_F(MovieReaderTest, OtherContainersOpen) {
  for (const auto& [name, codec] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"movie.avi", {"-c:v", "mpeg4", "-q:v", "3"}},
           {"movie.webm", {"-c:v", "libvpx", "-b:v", "500k"}},
           {"movie.mkv", {"-c:v", "libx264", "-preset", "ultrafast"}},
           {"movie.wmv", {"-c:v", "wmv2", "-q:v", "3"}}}) {
    const TestMovie movie = MakeTestMovie(dir, name, codec);
    ASSERT_FALSE(movie.frames.empty()) << name;
    ExpectPicturesAt(movie, {0, 1000, 40, 5999});
  }
}

// An elementary stream carries no times but those FFmpeg guesses from its rate: it plays
// through, in order, to its last picture.
TEST_F(MovieReaderTest, AnElementaryStreamPlaysThrough) {
  const std::string path = (dir.path() / "movie.m1v").string();
  ASSERT_EQ(RunChild({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=256x192:rate=25:duration=2",
                      "-c:v", "mpeg1video", "-f", "mpeg1video", path})
                .status,
            0);
  EXPECT_GE(PlayThrough(path, 3000, 20), 1'900'000);
}

TEST_F(MovieReaderTest, FilesThatDoNotDecodeAreRefusedAtOnce) {
  const TestMovie mp4 = MakeTestMovie(dir, "whole.mp4", {"-c:v", "libx264", "-preset", "ultrafast"});
  const TestMovie mpg = MakeTestMovie(dir, "whole.mpg", {"-c:v", "mpeg1video"});
  const std::string mp4Bytes = ReadFileBytes(mp4.path), mpgBytes = ReadFileBytes(mpg.path);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text.mpg", "this is no movie at all, only text that goes on for a while."},
      {"empty.mp4", ""},
      {"cut.mp4", mp4Bytes.substr(0, mp4Bytes.size() / 2)},  // its index is at the end
      {"header.mpg", mpgBytes.substr(0, 64)},
      {"playlist.mp4", "#EXTM3U\n#EXTINF:10,\n/etc/passwd\n"},
      {"concat.mp4", "ffconcat version 1.0\nfile /etc/passwd\n"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write(c.name, c.bytes).string();
    HMOVIEREADER reader = nullptr;
    MovieFormat format{};
    EXPECT_EQ(MovieReaderOpen(path.c_str(), 256, 256, &reader, &format), MF_E_UNSUPPORTED_FORMAT) << c.name;
    EXPECT_EQ(reader, nullptr) << c.name;
  }
  HMOVIEREADER reader = nullptr;
  MovieFormat format{};
  EXPECT_EQ(MovieReaderOpen((dir.path() / "missing.mpg").c_str(), 256, 256, &reader, &format), MF_E_NOT_FOUND);
}

// A movie cut short plays what it holds and then keeps its last picture, without waiting.
TEST_F(MovieReaderTest, AMovieCutShortEndsOnItsLastPicture) {
  const TestMovie movie = MakeTestMovie(dir, "whole.mpg", {"-c:v", "mpeg1video", "-q:v", "2"});
  const std::string bytes = ReadFileBytes(movie.path);
  const std::string path = dir.Write("cut.mpg", bytes.substr(0, bytes.size() / 2)).string();
  const std::int64_t last = PlayThrough(path, 8000, 16);
  EXPECT_GT(last, 0);
  EXPECT_LT(last, static_cast<std::int64_t>(kSeconds) * 1000000);
}

TEST_F(MovieReaderTest, PicturesFitTheBoxKeepingTheirShape) {
  const struct {
    const char* size;
    LONG width, height;
  } cases[] = {{"640x480", 256, 192}, {"320x640", 128, 256}, {"64x64", 256, 256}, {"1920x1080", 256, 144}};
  for (const auto& c : cases) {
    const std::string path = (dir.path() / (std::string(c.size) + ".mp4")).string();
    ASSERT_EQ(RunChild({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        std::string("testsrc=size=") + c.size + ":rate=25:duration=0.2", "-c:v", "libx264", "-preset",
                        "ultrafast", path})
                  .status,
              0);
    HMOVIEREADER reader = nullptr;
    MovieFormat format{};
    ASSERT_EQ(MovieReaderOpen(path.c_str(), 256, 256, &reader, &format), S_OK) << c.size;
    EXPECT_EQ(format.nWidth, c.width) << c.size;
    EXPECT_EQ(format.nHeight, c.height) << c.size;
    MovieReaderClose(reader);
  }
}

}  // namespace
