// Time to playable: the sound device opened, the chart loaded with its sounds and compiled, for
// the bundled demo and for a generated chart whose every sound slot (ids 01 to ZZ, 1,295 of
// them) holds a sound of 0.5 to 3 s, WAV and Ogg Vorbis by turns, written with libsndfile at
// start-up.
// Beside it, in the same iterations, libsndfile decodes the same files into memory on one
// thread: the baseline. Neither is timed freeing what it decoded.
//
// Counters: playable_vs_sndfile  time to playable / libsndfile's decode of the chart's sounds;
//           close_vs_sndfile     closing the chart and the device again, which is not timed
//                                as part of it, / the same.
// Run it pinned to one core (taskset -c 0) and on all cores: sounds are decoded ahead on one
// worker per processor the process may use.
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "platform/dsound/dsound_control.h"
#include "sound/sound_device.h"
#include "tests/support/sndfile_reference.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kGeneratedSounds = kObjectIdCount - 1;  // ids 01 to ZZ

HWND BenchWindow() {
  static int window;
  return reinterpret_cast<HWND>(&window);
}

struct BenchChart {
  std::string path;
  std::vector<std::string> sounds;
};

std::string ObjectId(int id) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {digits[id / 36], digits[id % 36]};
}

// Sound `id`: 0.5 to 3 s; even ids 16-bit stereo WAV, odd ids Ogg Vorbis, mono one time in three.
std::string WriteSound(const TempDir& dir, int id) {
  const double seconds = 0.5 + static_cast<double>((id * 7919) % 2501) / 1000.0;
  const bool ogg = id % 2 == 1;
  const std::filesystem::path path = dir.path() / ("s" + std::to_string(id) + (ogg ? ".ogg" : ".wav"));
  const int format = ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  WriteWithSndfile(path, format, ogg && id % 3 == 0 ? 1 : 2, 44100, seconds);
  return path.string();
}

// Every slot a sound, and two measures of notes that use them all.
BenchChart GeneratedChart(const TempDir& dir) {
  BenchChart chart;
  std::string text = "#PLAYER 1\n#BPM 150\n";
  std::string notes[2];
  for (int id = 1; id <= kGeneratedSounds; ++id) {
    chart.sounds.push_back(WriteSound(dir, id));
    text += "#WAV" + ObjectId(id) + " " + std::filesystem::path(chart.sounds.back()).filename().string() + "\n";
    notes[id % 2] += ObjectId(id);
  }
  text += "#00111:" + notes[0] + "\n#00212:" + notes[1] + "\n";
  chart.path = dir.Write("generated.bme", text).string();
  return chart;
}

BenchChart DemoChart() {
  BenchChart chart{std::string(VELMORA_SOURCE_DIR) + "/demo/demo.bme", {}};
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VELMORA_SOURCE_DIR) + "/demo")) {
    if (entry.path().extension() == ".wav") chart.sounds.push_back(entry.path().string());
  }
  return chart;
}

double SecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each file decoded into a block of its own, all of them kept, as the chart keeps its sounds:
// the caller frees them, untimed.
void DecodeWithSndfile(const std::vector<std::string>& paths,
                       std::vector<std::vector<short>>& decoded) {
  for (const std::string& path : paths) {
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) continue;
    decoded.emplace_back(static_cast<std::size_t>(info.frames * info.channels));
    benchmark::DoNotOptimize(sf_readf_short(file, decoded.back().data(), info.frames));
    sf_close(file);
  }
}

// The device opened and the chart loaded and compiled, in `playable` seconds; then the chart and
// the device closed again, in `closed`, which playing would come before.
bool MakePlayable(const std::string& path, double& playable, double& closed) {
  const auto start = std::chrono::steady_clock::now();
  CDSound device;
  if (device.Init(BenchWindow()) != 0) return false;
  auto chart = std::make_unique<CBMS>(nullptr, &device);
  const bool ready = chart->Load(path.c_str(), 0) != 0 && chart->Compile() == 0;
  const auto readyAt = std::chrono::steady_clock::now();
  chart.reset();
  device.Term();
  playable = std::chrono::duration<double>(readyAt - start).count();
  closed = std::chrono::duration<double>(std::chrono::steady_clock::now() - readyAt).count();
  return ready;
}

void BM_TimeToPlayable(benchmark::State& state, const BenchChart* chart) {
  DSoundSetOutput(DSoundOutput::kOffline);
  std::vector<std::vector<short>> decoded;
  DecodeWithSndfile(chart->sounds, decoded);  // warms the page cache and the allocator
  decoded.clear();
  double seconds = 0, closing = 0;
  MakePlayable(chart->path, seconds, closing);
  double playable = 0, closed = 0, sndfile = 0;
  for (auto _ : state) {
    sndfile += SecondsOf([&] { DecodeWithSndfile(chart->sounds, decoded); });
    decoded.clear();
    if (!MakePlayable(chart->path, seconds, closing)) {
      state.SkipWithError("the chart does not load");
    }
    closed += closing;
    playable += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["playable_vs_sndfile"] = playable / sndfile;
  state.counters["close_vs_sndfile"] = closed / sndfile;
}

}  // namespace

int main(int argc, char** argv) {
  TempDir dir;
  static const BenchChart demo = DemoChart();
  static const BenchChart generated = GeneratedChart(dir);
  benchmark::RegisterBenchmark("BM_TimeToPlayable/demo", BM_TimeToPlayable, &demo)
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
  benchmark::RegisterBenchmark("BM_TimeToPlayable/1295_sounds", BM_TimeToPlayable, &generated)
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
