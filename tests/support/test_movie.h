// Movies for tests and benchmarks, made by ffmpeg from its moving, numbered test picture, with
// every picture as ffmpeg decodes the file alone and its time as ffmpeg gives it: what a movie
// reader's pictures are compared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

constexpr int kTestMovieWidth = 256;
constexpr int kTestMovieHeight = 192;
constexpr int kTestMovieSeconds = 6;
constexpr std::int64_t kTestMovieFrameUs = 40000;  // 25 pictures a second

struct TestMovie {
  std::string path;                   // empty when ffmpeg could not make it
  std::vector<std::string> frames;    // blue, green, red, top row first
  std::vector<std::int64_t> timesUs;  // each picture's, since the first

  // The picture shown at t: the last whose time has come, or the first.
  std::size_t IndexAt(int timeMs) const;
};

// The test picture at kTestMovieWidth × kTestMovieHeight, 25 a second for kTestMovieSeconds,
// written with the ffmpeg output options `codec` to `name` in `dir`.
TestMovie MakeTestMovie(const TempDir& dir, const std::string& name, const std::vector<std::string>& codec);
