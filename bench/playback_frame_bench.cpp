// The frame update on a dense chart (over 2,000 records on screen), against one copy of the
// background onto the back surface, the first thing every frame does, and against a plain
// memcpy of a frame ("x_memcpy"), all in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/dense_chart.h"
#include "bench/frame_memcpy_baseline.h"
#include "bench/ns_per_iteration.h"
#include "playback/frame_update.h"
#include "playback/playback_state.h"
#include "tests/playback/playback_harness.h"

namespace {

double g_memcpyNsPerFrame = 0;      // set by the baselines, which run first
double g_backgroundNsPerCopy = 0;

// Records of the key and background lists with their sprite top inside the screen.
int RecordsOnScreen() {
  int count = 0;
  for (const auto& [list, n] : {std::pair{g_pKeyList, g_nKeyCount}, std::pair{g_pBgmList, g_nBgmCount}}) {
    for (int i = 0; i < n; ++i) {
      const PlayRecord& bar = g_pBarList[list[i].nMeasure];
      const int y = bar.nChannel - static_cast<int>(64.0 * bar.dValue * list[i].dPos);
      count += y >= 0 && y < 270 ? 1 : 0;
    }
  }
  return count;
}

class Playing {
 public:
  Playing() {
    ok_ = harness_.Start() && harness_.LoadChart(DenseChart());
    g_bPaused = 1;  // the clock stands at t = 0, so every frame draws the same records
  }
  ~Playing() { harness_.Stop(); }
  bool ok() const { return ok_; }
  CDDraw& screen() { return *harness_.screen; }

 private:
  PlaybackHarness harness_;
  bool ok_ = false;
};

void ReportAgainstMemcpy(benchmark::State& state, double ns) {
  if (g_memcpyNsPerFrame > 0) state.counters["x_memcpy"] = ns / g_memcpyNsPerFrame;
}

void BM_MemcpyFrame(benchmark::State& state) { g_memcpyNsPerFrame = FrameMemcpyNs(state); }

void BM_BackgroundCopy(benchmark::State& state) {
  Playing playing;
  if (!playing.ok()) return state.SkipWithError("set-up failed");
  g_backgroundNsPerCopy = NsPerIteration(state, [&] { playing.screen().Blt(0, 0, nullptr, kPartBackground); });
  ReportAgainstMemcpy(state, g_backgroundNsPerCopy);
}

void BM_UpdatePlaybackDenseChart(benchmark::State& state) {
  Playing playing;
  if (!playing.ok()) return state.SkipWithError("set-up failed");
  UpdatePlayback();
  const double ns = NsPerIteration(state, [] { UpdatePlayback(); });
  state.counters["on_screen"] = RecordsOnScreen();
  if (g_backgroundNsPerCopy > 0) state.counters["x_background_copy"] = ns / g_backgroundNsPerCopy;
  ReportAgainstMemcpy(state, ns);
}

BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_BackgroundCopy);
BENCHMARK(BM_UpdatePlaybackDenseChart);

}  // namespace
