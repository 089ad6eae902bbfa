// The player's main loop and start-up. One whole loop pass (messages, UpdatePlayback, the
// frame counter, Present with its pacing out of the way) on a dense chart, against one copy of
// the background; and the time from a fresh process to the first presented frame of the demo
// chart, against a fresh process that only loads and compiles it without sounds and images (as
// velmora-dump does), both measured in the same run.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/app_globals.h"
#include "app/main_loop.h"
#include "app/start_up.h"
#include "bench/dense_chart.h"
#include "bench/ns_per_iteration.h"
#include "chart/chart.h"
#include "platform/dsound/dsound_control.h"
#include "platform/kernel32/clock.h"
#include "playback/playback_state.h"
#include "tests/support/temp_dir.h"
#include "video/screen.h"

namespace {

double g_backgroundNsPerCopy = 0;  // set by the baselines, which run first
double g_loadOnlyNsPerProcess = 0;

// The player started once for the process: the window class can be registered only once.
bool StartedOnDenseChart() {
  static const bool started = [] {
    static TempDir dir;
    // Every clock read moves 16 ms on, so Present never waits; the clock of playback stands
    // still below, so every frame draws the same records.
    PlatformClockUseVirtual(1000000, 16);
    DSoundSetOutput(DSoundOutput::kOffline);
    int exitCode = 0;
    const std::string chart = dir.Write("dense.bme", DenseChart()).string();
    if (!StartPlayer(chart.c_str(), -1, -1, &exitCode)) return false;
    EnterMainLoop();
    g_bPaused = 1;
    return true;
  }();
  return started;
}

void BM_BackgroundCopy(benchmark::State& state) {
  if (!StartedOnDenseChart()) return state.SkipWithError("start-up failed");
  g_backgroundNsPerCopy = NsPerIteration(state, [] { g_pDDraw->Blt(0, 0, nullptr, kPartBackground); });
}

void BM_MainLoopPassDenseChart(benchmark::State& state) {
  if (!StartedOnDenseChart()) return state.SkipWithError("start-up failed");
  CFrameCounter counter;
  int quitCode = 0;
  const double ns = NsPerIteration(state, [&] {
    DispatchPendingMessages(&quitCode);
    DrawFrame(&counter);
    g_pDDraw->Present();
  });
  if (g_backgroundNsPerCopy > 0) state.counters["x_background_copy"] = ns / g_backgroundNsPerCopy;
}

// Wall time of a forked child running `work`, per iteration.
template <typename Work>
double NsPerChild(benchmark::State& state, Work work) {
  return NsPerIteration(state, [&] {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child failed");
  });
}

const std::string kDemoChart = VELMORA_SOURCE_DIR "/demo/demo.bme";

void BM_LoadOnlyDemoChart(benchmark::State& state) {
  g_loadOnlyNsPerProcess = NsPerChild(state, [] {
    CBMS chart(nullptr, nullptr);
    return chart.Load(kDemoChart.c_str(), 0) > 0 && chart.Compile() == 0;
  });
}

void BM_FirstFrameDemoChart(benchmark::State& state) {
  const double ns = NsPerChild(state, [] {
    DSoundSetOutput(DSoundOutput::kOffline);
    int exitCode = 0;
    g_bPlaying = 1;
    if (!StartPlayer(kDemoChart.c_str(), -1, -1, &exitCode)) return false;
    EnterMainLoop();
    CFrameCounter counter;
    DrawFrame(&counter);
    return g_pDDraw->Present() == 0;
  });
  if (g_loadOnlyNsPerProcess > 0) state.counters["x_load_only"] = ns / g_loadOnlyNsPerProcess;
}

// The forked children first: they must not inherit the player that the pass benchmarks start.
BENCHMARK(BM_LoadOnlyDemoChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameDemoChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundCopy);
BENCHMARK(BM_MainLoopPassDenseChart);

}  // namespace
