// Start-up of the programs, whole processes from exec to exit: `velmora --version`,
// velmora-dump of a small chart, and a second start that hands `-N1 -P` over to a running copy
// (what an editor's play button starts). In the same iterations, /bin/true starts and ends:
// the baseline, the cost of any process on this machine.
//
// Counters: start_vs_true        mean wall time of a start / the baseline's, over the iterations
//           first_start_vs_true  the first start of the run (files and pages not yet touched by
//                                this run) / the baseline's first
// Run it pinned to one core (taskset -c 3): the loader's work is most of these starts, and the
// dynamic loader maps and relocates every library a program links.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kSmallChart = std::string(VELMORA_SOURCE_DIR) + "/demo/demo.bme";

double SecondsToRun(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  ChildProgram child;
  if (!child.Start(argv, &environment)) state.SkipWithError(("cannot start " + argv[0]).c_str());
  child.Wait(30000);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// This process's environment with SDL's headless drivers and the runtime folder given.
std::vector<std::string> Environment(const std::string& runtime) {
  std::vector<std::string> environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                          "XDG_RUNTIME_DIR=" + runtime};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    if (entry.rfind("SDL_", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) environment.push_back(entry);
  }
  return environment;
}

void TimeStarts(benchmark::State& state, const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  double firstStart = 0, firstBaseline = 0, starts = 0, baselines = 0;
  for (auto _ : state) {
    const double baseline = SecondsToRun({"/bin/true"}, environment, state);
    const double start = SecondsToRun(argv, environment, state);
    if (firstStart == 0) {
      firstStart = start;
      firstBaseline = baseline;
    }
    starts += start;
    baselines += baseline;
  }
  state.counters["start_vs_true"] = starts / baselines;
  state.counters["first_start_vs_true"] = firstStart / firstBaseline;
}

void BM_Version(benchmark::State& state) {
  TempDir runtime;
  TimeStarts(state, {VELMORA_BINARY, "--version"}, Environment(runtime.path().string()));
}

void BM_DumpSmallChart(benchmark::State& state) {
  TempDir runtime;
  TimeStarts(state, {VELMORA_DUMP, kSmallChart}, Environment(runtime.path().string()));
}

// The running copy is the one this run started, on the tests' headless drivers, in a runtime
// folder of its own; its window socket there tells that it is ready.
void BM_HandOver(benchmark::State& state) {
  TempDir runtime;
  const std::vector<std::string> environment = Environment(runtime.path().string());
  ChildProgram copy;
  if (!copy.Start({VELMORA_BINARY, kSmallChart}, &environment)) state.SkipWithError("the copy did not start");
  const std::filesystem::path sockets = runtime.path() / "velmora";
  for (int waited = 0; waited < 10000 && copy.Running(); waited += 20) {
    std::error_code ignored;
    if (!std::filesystem::is_empty(sockets, ignored) && !ignored) break;
    usleep(20000);
  }
  TimeStarts(state, {VELMORA_BINARY, "-N1", "-P", kSmallChart}, environment);
}

BENCHMARK(BM_Version)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();
BENCHMARK(BM_DumpSmallChart)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();
BENCHMARK(BM_HandOver)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
