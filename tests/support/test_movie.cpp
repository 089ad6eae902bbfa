/*
 * Builds a movie with ffmpeg, has ffmpeg decode that file back into raw pictures, and has ffprobe
 * list the pictures' times. MakeTestMovie runs the three in that order, since the later two read
 * the file the first one wrote. Pictures and times are paired only by position, so differing
 * counts end in an empty TestMovie. IndexAt then turns a time into a position in both lists.
 */
#include "tests/support/test_movie.h"

#include <cctype>
#include <cmath>

#include "tests/support/child_program.h"
#include "tests/support/riff.h"

// The scan stops at the first later time, so timesUs must ascend. With times 0, 40000 and 80000,
// 79 ms gives 1 and 80 ms gives 2. A negative time or an empty list gives 0.
std::size_t TestMovie::IndexAt(int timeMs) const {
  std::size_t index = 0;
  while (index + 1 < timesUs.size() && timesUs[index + 1] <= static_cast<std::int64_t>(timeMs) * 1000) ++index;
  return index;
}

namespace {

std::vector<std::int64_t> FrameTimesUs(const std::string& path) {
  const ChildResult probe = RunChild({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "frame=best_effort_timestamp_time", "-of", "csv=p=0", path});
  std::vector<std::int64_t> times;
  std::size_t at = 0;
  while (at < probe.out.size()) {
    const std::size_t end = probe.out.find('\n', at);
    const std::string line = probe.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? probe.out.size() : end + 1;
    if (line.empty()) continue;
    if (std::isdigit(static_cast<unsigned char>(line[0]))) {
      // Rounded, since seconds times 1e6 can land just under a whole microsecond, which a plain
      // cast would cut off.
      times.push_back(static_cast<std::int64_t>(std::llround(std::stod(line) * 1e6)));
    } else if (!times.empty()) {
      // A picture the container gives no time (how the MPEG program stream muxer may end a
      // stream, depending on how many threads encoded it) follows the last at the fixed rate.
      times.push_back(times.back() + kTestMovieFrameUs);
    }
  }
  const std::int64_t origin = times.empty() ? 0 : times.front();
  for (std::int64_t& time : times) time -= origin;
  return times;
}

}  // namespace

TestMovie MakeTestMovie(const TempDir& dir, const std::string& name, const std::vector<std::string>& codec) {
  TestMovie movie;
  movie.path = (dir.path() / name).string();
  std::vector<std::string> make = {"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc=size=" + std::to_string(kTestMovieWidth) + "x" + std::to_string(kTestMovieHeight) + ":rate=25:duration=" + std::to_string(kTestMovieSeconds)};
  make.insert(make.end(), codec.begin(), codec.end());
  make.push_back(movie.path);
  if (RunChild(make).status != 0) return {};
  const std::string raw = (dir.path() / (name + ".raw")).string();
  // With passthrough, ffmpeg neither repeats nor drops pictures to even out the rate, which would
  // upset the pairing with ffprobe's times.
  if (RunChild({"ffmpeg", "-loglevel", "error", "-y", "-i", movie.path, "-fps_mode", "passthrough", "-f", "rawvideo",
                "-pix_fmt", "bgr24", raw})
          .status != 0) {
    return {};
  }
  const std::size_t frameBytes = static_cast<std::size_t>(kTestMovieWidth) * kTestMovieHeight * 3;
  const std::string all = ReadFileBytes(raw);
  for (std::size_t at = 0; at + frameBytes <= all.size(); at += frameBytes) movie.frames.push_back(all.substr(at, frameBytes));
  movie.timesUs = FrameTimesUs(movie.path);
  if (movie.timesUs.size() != movie.frames.size()) return {};
  return movie;
}

