// A background movie's cost: a 640 × 480 movie (10 s at 30 pictures a second, MPEG-1 and H.264)
// asked for its picture 60 times a second of chart time, as the frame update asks, through the
// movie reader (decoding on its thread, scaled to 256 × 192, copied into the slot's image),
// against ffmpeg decoding the same file alone on one thread (`ffmpeg -threads 1 -f null`).
// Times are processor times (user and system) of all threads, so the figures hold whatever
// else the machine runs; run it pinned (taskset -c 2) for the one-core share.
//
// Counters, per movie:
//   vs_ffmpeg        the reader's processor time for the whole movie / ffmpeg's
//   core_share       the reader's processor time / the movie's length: the share of one core
//                    that playing it takes (target below 0.1)
//   first_vs_ffmpeg  vs_ffmpeg of the first (cold) run
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/mfreadwrite/movie_reader.h"
#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kSeconds = 10;
constexpr int kDisplayFps = 60;

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

std::string MakeMovie(const TempDir& dir, const std::string& name, const std::vector<std::string>& codec) {
  const std::string path = (dir.path() / name).string();
  std::vector<std::string> make = {"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc2=size=640x480:rate=30:duration=" + std::to_string(kSeconds)};
  make.insert(make.end(), codec.begin(), codec.end());
  make.push_back(path);
  return RunChild(make).status == 0 ? path : "";
}

double FfmpegAloneSeconds(const std::string& path) {
  const double before = ProcessorSeconds(RUSAGE_CHILDREN);
  RunChild({"ffmpeg", "-loglevel", "error", "-threads", "1", "-i", path, "-an", "-f", "null", "-"});
  return ProcessorSeconds(RUSAGE_CHILDREN) - before;
}

double ReaderSeconds(const std::string& path) {
  const double before = ProcessorSeconds(RUSAGE_SELF);
  HMOVIEREADER reader = nullptr;
  MovieFormat format{};
  if (MovieReaderOpen(path.c_str(), 256, 256, &reader, &format) != S_OK) return 0;
  const DWORD stride = (static_cast<DWORD>(format.nWidth) * 3 + 3) & ~3u;
  std::vector<BYTE> rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(format.nHeight));
  std::int64_t id = -1;
  for (int frame = 0; frame < kSeconds * kDisplayFps; ++frame) {
    MovieReaderFrameAt(reader, frame * 1000 / kDisplayFps, rows.data(), stride, &id);
  }
  MovieReaderClose(reader);
  return ProcessorSeconds(RUSAGE_SELF) - before;
}

void BM_MoviePlayback(benchmark::State& state, const char* name, std::vector<std::string> codec) {
  TempDir dir;
  const std::string path = MakeMovie(dir, name, codec);
  if (path.empty()) {
    state.SkipWithError("ffmpeg could not make the movie");
    return;
  }
  const double firstReader = ReaderSeconds(path);
  const double firstFfmpeg = FfmpegAloneSeconds(path);
  double reader = 0, ffmpeg = 0;
  for (auto _ : state) {
    reader += ReaderSeconds(path);
    ffmpeg += FfmpegAloneSeconds(path);
  }
  state.counters["vs_ffmpeg"] = reader / ffmpeg;
  state.counters["core_share"] = reader / static_cast<double>(state.iterations()) / kSeconds;
  state.counters["first_vs_ffmpeg"] = firstReader / firstFfmpeg;
}
BENCHMARK_CAPTURE(BM_MoviePlayback, mpeg1, "movie.mpg", {"-c:v", "mpeg1video", "-q:v", "4"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_MoviePlayback, h264, "movie.mp4", {"-c:v", "libx264", "-preset", "medium", "-crf", "23"})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
