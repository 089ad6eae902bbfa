// Load + compile of charts of every size, against a plain line scan (read the file, memchr for
// line ends) of the same bytes in the same run: the demo, charts written like real ones (1 KB,
// 50-100 KB) and generated charts of 1 KB, 100 KB, 1 MB and 10 MB. Each is timed warm (the
// benchmark's loop) and cold (one load in a fresh process of this program, median of five,
// against a line scan in a fresh process); the dump of the 10 MB chart is timed against its load.
//
// Counters:
//   ratio_to_line_scan   the chart's bytes per second over the line scan's (10 MB: at least 0.25;
//                        1 KB: the aim is 0.5, a load at most twice the scan of the same file)
//   us_per_load          microseconds per load and compile (1 KB charts: well under 100)
//   scan_us              microseconds per line scan next to it: the ratio moves with both
//   cold_ratio           the same ratio for a first load in a fresh process
//   peak_per_chart_byte  most bytes allocated at once during load and compile, per chart byte
//   dump_vs_load         velmora-dump's writing of the chart (to /dev/null) over its load (at most
//                        2); dump_peak_vs_load: the memory it allocates over the load's
// Counter of the encoding benchmark, which times the chart's encoding decision (part of each
// load) on the 10 MB chart:
//   share_of_load        its time over the rest of a load and compile (target: at most 0.05)
// Counter of the load-form benchmarks, the 10 MB chart with one large-chart form switched off, or
// read by the tests' plain reference loader:
//   ratio_to_shipped     its time over a load as shipped in the same run
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/chart_generators.h"
#include "chart/chart.h"
#include "chart/loader/chart_loader.h"
#include "platform/kernel32/text_encoding.h"
#include "tests/chart/reference_loader.h"
#include "tools/chart_json.h"

extern char** environ;

namespace {

// Allocation accounting for the peak-memory counters, in the sizes malloc hands out. Kept out
// of line: inlined into the replaced operators below, g++ takes the free() for a mismatch.
size_t g_liveBytes = 0;
size_t g_peakBytes = 0;

__attribute__((noinline)) void* Allocate(size_t bytes) {
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) return nullptr;
  g_liveBytes += malloc_usable_size(block);
  if (g_liveBytes > g_peakBytes) g_peakBytes = g_liveBytes;
  return block;
}

__attribute__((noinline)) void Release(void* block) {
  if (block == nullptr) return;
  g_liveBytes -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(size_t bytes) {
  if (void* p = Allocate(bytes)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t bytes) { return operator new(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

struct BenchChart {
  const char* name;
  std::function<std::string()> text;
  std::string path;
};

std::vector<BenchChart>& Charts() {
  static std::vector<BenchChart> charts = {
      {"demo", nullptr, std::string(VELMORA_SOURCE_DIR) + "/demo/demo.bme"},
      {"real_1KB", [] { return RealisticChart(2, 8, 3); }, ""},
      {"real_60KB", [] { return RealisticChart(120, 400, 5); }, ""},
      {"real_100KB", [] { return RealisticChart(190, 1000, 7); }, ""},
      {"gen_1KB", [] { return GenerateChart(1 << 10); }, ""},
      {"gen_100KB", [] { return GenerateChart(100 << 10); }, ""},
      {"gen_1MB", [] { return GenerateChart(1 << 20); }, ""},
      {"gen_10MB", [] { return GenerateChart(10 << 20); }, ""},
  };
  return charts;
}

void WriteCharts() {
  for (BenchChart& chart : Charts()) {
    if (!chart.path.empty()) continue;
    chart.path = (std::filesystem::temp_directory_path() /
                  ("velmora-bench-" + std::string(chart.name) + ".bme")).string();
    const std::string text = chart.text();
    std::FILE* f = std::fopen(chart.path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

size_t ScanLines(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const size_t size = static_cast<size_t>(std::ftell(f));
  std::fseek(f, 0, SEEK_SET);
  std::unique_ptr<char[]> bytes(new char[size]);
  const size_t read = std::fread(bytes.get(), 1, size, f);
  std::fclose(f);
  size_t lines = 0;
  for (const char* p = bytes.get(); const char* end = bytes.get() + read; ++lines) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (p == nullptr) break;
    ++p;
  }
  return lines;
}

bool LoadAndCompile(const std::string& path) {
  auto chart = std::make_unique<CBMS>(nullptr, nullptr);
  return chart->Load(path.c_str(), 0) != 0 && chart->Compile() == 0;
}

double SecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Cold runs: this program started again as `--cold scan|load PATH`, which does the one job
// and prints its seconds.
int RunCold(const char* job, const char* path) {
  const double seconds = std::strcmp(job, "scan") == 0
                             ? SecondsOf([&] { benchmark::DoNotOptimize(ScanLines(path)); })
                             : SecondsOf([&] { benchmark::DoNotOptimize(LoadAndCompile(path)); });
  std::printf("%.9f\n", seconds);
  return 0;
}

double ColdSeconds(const char* job, const std::string& path) {
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 0.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--cold"),
                    const_cast<char*>(job), const_cast<char*>(path.c_str()), nullptr};
    pid_t child;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    char reply[64] = {};
    if (spawned == 0) {
      const ssize_t got = read(pipeFds[0], reply, sizeof reply - 1);
      waitpid(child, nullptr, 0);
      if (got > 0) runs.push_back(std::atof(reply));
    }
    close(pipeFds[0]);
  }
  if (runs.empty()) return 0.0;
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

double g_loadSeconds10MB = 0.0;  // per pass, from the 10 MB load benchmark of this run

void BM_LineScan(benchmark::State& state, const BenchChart* chart) {
  const size_t size = std::filesystem::file_size(chart->path);
  for (auto _ : state) benchmark::DoNotOptimize(ScanLines(chart->path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_LoadAndCompile(benchmark::State& state, const BenchChart* chart) {
  const size_t size = std::filesystem::file_size(chart->path);
  double seconds = 0.0, scanSeconds = 0.0;
  size_t peak = 0;
  for (auto _ : state) {
    scanSeconds += SecondsOf([&] { benchmark::DoNotOptimize(ScanLines(chart->path)); });
    const size_t before = g_liveBytes;
    g_peakBytes = before;
    const double load = SecondsOf([&] {
      if (!LoadAndCompile(chart->path)) state.SkipWithError("the chart does not compile");
    });
    seconds += load;
    state.SetIterationTime(load);
    peak = g_peakBytes - before;
  }
  const double perPass = seconds / static_cast<double>(state.iterations());
  if (std::strcmp(chart->name, "gen_10MB") == 0) g_loadSeconds10MB = perPass;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["us_per_load"] = perPass * 1e6;
  state.counters["scan_us"] = scanSeconds / static_cast<double>(state.iterations()) * 1e6;
  state.counters["ratio_to_line_scan"] = scanSeconds / seconds;
  state.counters["peak_per_chart_byte"] = static_cast<double>(peak) / static_cast<double>(size);
  const double coldScan = ColdSeconds("scan", chart->path);
  const double coldLoad = ColdSeconds("load", chart->path);
  state.counters["cold_ratio"] = coldLoad > 0.0 ? coldScan / coldLoad : 0.0;
  state.counters["cold_us"] = coldLoad * 1e6;
}

// The dump of the 10 MB chart, written to /dev/null, against a load and compile of it.
void BM_Dump10MB(benchmark::State& state) {
  const std::string& path = Charts().back().path;
  std::FILE* sink = std::fopen("/dev/null", "w");
  double loadSeconds = 0.0, dumpSeconds = 0.0;
  size_t loadPeak = 0, dumpPeak = 0;
  for (auto _ : state) {
    auto chart = std::make_unique<CBMS>(nullptr, nullptr);
    const size_t before = g_liveBytes;
    g_peakBytes = before;
    loadSeconds += SecondsOf([&] {
      chart->Load(path.c_str(), 0);
      chart->Compile();
    });
    loadPeak = g_peakBytes - before;
    g_peakBytes = g_liveBytes;
    const size_t beforeDump = g_liveBytes;
    dumpSeconds += SecondsOf([&] { WriteChartJson(*chart, sink); });
    dumpPeak = g_peakBytes - beforeDump;
  }
  std::fclose(sink);
  state.counters["dump_vs_load"] = dumpSeconds / loadSeconds;
  state.counters["dump_peak_vs_load"] = static_cast<double>(dumpPeak) / static_cast<double>(loadPeak);
}

std::string ReadWhole(const std::string& path) {
  std::string bytes(std::filesystem::file_size(path), '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  bytes.resize(std::fread(&bytes[0], 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

void BM_EncodingDecision(benchmark::State& state) {
  const std::string bytes = ReadWhole(Charts().back().path);
  double seconds = 0.0;
  for (auto _ : state) {
    seconds += SecondsOf([&] { benchmark::DoNotOptimize(DetectTextCodePage(bytes.data(), bytes.size())); });
  }
  const double perPass = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["share_of_load"] =
      g_loadSeconds10MB > perPass ? perPass / (g_loadSeconds10MB - perPass) : 0.0;
}

// The 10 MB chart loaded with one of the loader's large-chart forms switched off through its
// limits, and by the plain reference loader of the tests, each against a load as shipped in the
// same run (ratio_to_shipped: above 1 is slower). The figures behind docs/architecture.md's
// "Loading a chart".
struct LoadForm {
  const char* name;
  ChartLoadLimits limits;
  bool reference;
};

const LoadForm kLoadForms[] = {
    {"as_shipped", ChartLoadLimits(), false},
    {"no_view", {kChartPieceBytes, SIZE_MAX, kStreamedListBytes}, false},
    {"no_streaming", {kChartPieceBytes, kViewedChartBytes, SIZE_MAX}, false},
    {"plain_reference", ChartLoadLimits(), true},
};

double g_shippedSeconds10MB = 0.0;

void BM_LoadForm10MB(benchmark::State& state, const LoadForm* form) {
  const std::string& path = Charts().back().path;
  double seconds = 0.0;
  for (auto _ : state) {
    seconds += SecondsOf([&] {
      if (form->reference) {
        ReferenceChart reference;
        benchmark::DoNotOptimize(LoadReference(path, 0, nullptr, nullptr, reference));
      } else {
        CBMS chart(nullptr, nullptr);
        ChartLoader(chart, form->limits).Load(path.c_str(), 0);
        chart.Compile();
      }
    });
  }
  const double perPass = seconds / static_cast<double>(state.iterations());
  if (form == kLoadForms) g_shippedSeconds10MB = perPass;
  state.counters["ratio_to_shipped"] = g_shippedSeconds10MB > 0.0 ? perPass / g_shippedSeconds10MB : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--cold") == 0) return RunCold(argv[2], argv[3]);
  WriteCharts();
  for (const BenchChart& chart : Charts()) {
    benchmark::RegisterBenchmark((std::string("BM_LineScan/") + chart.name).c_str(), BM_LineScan,
                                 &chart)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_LoadAndCompile/") + chart.name).c_str(),
                                 BM_LoadAndCompile, &chart)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_Dump10MB", BM_Dump10MB)->Unit(benchmark::kMillisecond);
  for (const LoadForm& form : kLoadForms) {
    benchmark::RegisterBenchmark((std::string("BM_LoadForm10MB/") + form.name).c_str(), BM_LoadForm10MB, &form)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_EncodingDecision", BM_EncodingDecision)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
