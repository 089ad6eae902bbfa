// An editor's save reaching a running copy: a chart of about 100 KB naming 1,000 keysounds
// (WAV and Ogg Vorbis by turns, 0.2 to 0.6 s, written with libsndfile at start-up) is saved with
// a note moved, and a hand-over's seek makes the copy reload it. Timed from the seek's arrival
// at the window procedure until the chart plays again: with every sound file unchanged (the
// decoded sounds are kept), and, as the baseline in the same run, with every sound file touched
// too, which makes the reload a full load.
//
// Counters: reload_vs_full   the reload / the full load, the mean of the warm iterations;
//           reload_ms, full_ms  their means in milliseconds;
//           cold_reload_ms, cold_full_ms  the first of each, right after start-up.
// Run it pinned to one core (taskset -c 0) and on all cores: sounds are decoded on one worker
// per processor the process may use.
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/start_up.h"
#include "app/window/messages.h"
#include "platform/dsound/dsound_control.h"
#include "platform/kernel32/clock.h"
#include "tests/support/sndfile_reference.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kSounds = 1000;
constexpr int kMeasures = 200;
constexpr int kKeyChannels = 6;
constexpr int kPairsPerLine = 32;

std::string ObjectId(int id) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {digits[id / 36], digits[id % 36]};
}

std::string Measure(int m) {
  std::string text = std::to_string(m);
  return std::string(3 - text.size(), '0') + text;
}

struct SavedChart {
  TempDir dir;
  std::string path;
  std::vector<std::filesystem::path> sounds;
  std::string text[2];  // the two saves, a note apart
};

// The sounds and the chart's two versions, which differ in where one note stands.
void WriteChart(SavedChart& chart) {
  std::string header = "#PLAYER 1\n#BPM 150\n";
  for (int id = 1; id <= kSounds; ++id) {
    const bool ogg = id % 2 == 1;
    const double seconds = 0.2 + static_cast<double>((id * 7919) % 401) / 1000.0;
    const std::filesystem::path path = chart.dir.path() / ("k" + std::to_string(id) + (ogg ? ".ogg" : ".wav"));
    WriteWithSndfile(path, ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                     seconds);
    chart.sounds.push_back(path);
    header += "#WAV" + ObjectId(id) + " " + path.filename().string() + "\n";
  }
  std::string notes;
  for (int m = 0; m < kMeasures; ++m) {
    for (int lane = 1; lane <= kKeyChannels; ++lane) {
      notes += "#" + Measure(m + 1) + "1" + std::to_string(lane) + ":";
      for (int pair = 0; pair < kPairsPerLine; ++pair) notes += ObjectId(1 + (m * 97 + lane * 31 + pair) % kSounds);
      notes += "\n";
    }
  }
  chart.text[0] = header + notes + "#00111:01\n";
  chart.text[1] = header + notes + "#00112:01\n";
  chart.path = chart.dir.Write("song.bme", chart.text[0]).string();
}

// The seek a hand-over posts, handled as the window procedure handles it.
double SecondsToHandOver() {
  const auto start = std::chrono::steady_clock::now();
  SendMessageA(g_hWnd, WM_REMOTE_SEEK, 1, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TouchSounds(const SavedChart& chart, int round) {
  const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(round + 1);
  for (const auto& sound : chart.sounds) std::filesystem::last_write_time(sound, later);
}

void BM_ReloadAfterSave(benchmark::State& state) {
  static SavedChart chart;
  WriteChart(chart);
  PlatformClockUseVirtual(1000000);
  DSoundSetOutput(DSoundOutput::kOffline);
  int exitCode = 0;
  if (!StartPlayer(chart.path.c_str(), -1, -1, &exitCode)) return state.SkipWithError("start-up failed");
  std::vector<double> reloads, fulls;
  int save = 0;
  for (auto _ : state) {
    chart.dir.Write("song.bme", chart.text[++save % 2]);
    reloads.push_back(SecondsToHandOver());
    state.SetIterationTime(reloads.back());
    state.PauseTiming();
    TouchSounds(chart, save);
    chart.dir.Write("song.bme", chart.text[++save % 2]);
    state.ResumeTiming();
    fulls.push_back(SecondsToHandOver());
  }
  if (reloads.size() < 2) return state.SkipWithError("two iterations at least: the first is the cold one");
  double reload = 0, full = 0;
  for (std::size_t i = 1; i < reloads.size(); ++i) {
    reload += reloads[i];
    full += fulls[i];
  }
  const double warm = static_cast<double>(reloads.size() - 1);
  state.counters["reload_vs_full"] = reload / full;
  state.counters["reload_ms"] = reload / warm * 1000;
  state.counters["full_ms"] = full / warm * 1000;
  state.counters["cold_reload_ms"] = reloads[0] * 1000;
  state.counters["cold_full_ms"] = fulls[0] * 1000;
}

BENCHMARK(BM_ReloadAfterSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
