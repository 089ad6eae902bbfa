// velmora-render on the demo chart, as a multiple of real time (the chart's length over the
// wall time of one whole render, start-up included): sound only, and with H.264 video at
// scale 1 and 2. Targets: sound only at least 200x, H.264 at scale 1 at least 20x.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <string>

#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kDemo = std::string(VELMORA_SOURCE_DIR) + "/demo/demo.bme";

// Seconds of sound in the file; 0 when it cannot be read.
double SecondsOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return 0;
  sf_close(file);
  return static_cast<double>(info.frames) / info.samplerate;
}

double DemoSeconds(const TempDir& dir) {
  static const double seconds = [&dir] {
    const std::string wav = (dir.path() / "length.wav").string();
    RunChild({VELMORA_RENDER, kDemo, "-o", wav, "-q"});
    return SecondsOf(wav);
  }();
  return seconds;
}

void RenderDemo(benchmark::State& state, const char* output, int scale) {
  TempDir dir;
  const double chartSeconds = DemoSeconds(dir);
  const std::string out = (dir.path() / output).string();
  double wallSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const ChildResult run = RunChild({VELMORA_RENDER, kDemo, "-o", out, "-q", "--scale", std::to_string(scale)});
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.status != 0) state.SkipWithError(run.err.c_str());
  }
  state.counters["x_real_time"] = chartSeconds * static_cast<double>(state.iterations()) / wallSeconds;
}

void BM_SoundOnly(benchmark::State& state) { RenderDemo(state, "demo.wav", 1); }
void BM_H264Scale1(benchmark::State& state) { RenderDemo(state, "demo.mp4", 1); }
void BM_H264Scale2(benchmark::State& state) { RenderDemo(state, "demo.mp4", 2); }
void BM_H264FlacScale1(benchmark::State& state) { RenderDemo(state, "demo.mkv", 1); }

BENCHMARK(BM_SoundOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_H264Scale1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_H264FlacScale1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_H264Scale2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
