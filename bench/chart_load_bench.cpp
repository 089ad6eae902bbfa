// Load + compile of a generated 10 MB chart, against a plain line scan (read the file, memchr
// for line ends) of the same bytes in the same run.
//
// Counters of the chart benchmark:
//   ratio_to_line_scan   its bytes per second over the line scan's (target: at least 0.25)
//   peak_per_chart_byte  most bytes allocated at once during load and compile, per chart byte
//   peak_less_events     the same less the event records and their sort pointers (target: 3)
// Counter of the encoding benchmark, which times the chart's encoding decision (part of each
// load) on the same bytes:
//   share_of_load        its time over the rest of a load and compile (target: at most 0.05)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "platform/kernel32/text_encoding.h"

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

constexpr size_t kChartBytes = 10 * 1024 * 1024;

// A chart as editors write them: header, 1,295 #WAV lines, then 1,000 measures, each with a
// tempo line and 64-pair lines of background (many layers) and key channels, one pair in
// eight in use: some 600,000 events, about as dense as charts are.
std::string GenerateChart() {
  std::string text = "#PLAYER 1\r\n#TITLE Benchmark\r\n#ARTIST Velmora\r\n#BPM 150\r\n";
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  char line[256];
  for (int id = 1; id < 1296; ++id) {
    std::snprintf(line, sizeof line, "#WAV%c%c sound%04d.wav\r\n", digits[id / 36], digits[id % 36],
                  id);
    text += line;
  }
  std::vector<int> channels(56, 0x01);
  for (int channel : {0x04, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x18, 0x19, 0x21, 0x22, 0x23, 0x24,
                      0x25, 0x26, 0x28, 0x29}) {
    channels.push_back(channel);
  }
  unsigned seed = 1;
  const size_t perMeasure = kChartBytes / 1000;
  for (int m = 0; m < 1000; ++m) {
    std::snprintf(line, sizeof line, "#%03d03:%02X00000000000000\r\n", m, 120 + m % 60);
    text += line;
    const size_t end = (m + 1) * perMeasure;
    for (size_t c = 0; text.size() < end; c = (c + 1) % channels.size()) {
      std::snprintf(line, sizeof line, "#%03d%02X:", m, channels[c]);
      text += line;
      for (int i = 0; i < 64; ++i) {
        seed = seed * 1103515245 + 12345;
        const int id = (seed >> 16) % 8 == 0 ? 1 + (seed >> 8) % 1295 : 0;
        text += digits[id / 36];
        text += digits[id % 36];
      }
      text += "\r\n";
    }
  }
  return text;
}

const std::string& ChartPath() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / "velmora-bench-chart.bme").string();
    const std::string text = GenerateChart();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return file;
  }();
  return path;
}

double g_lineScanSeconds = 0.0;  // per pass, from the line-scan benchmark of this run
double g_loadSeconds = 0.0;      // per pass, from the load benchmark of this run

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

void BM_LineScan(benchmark::State& state) {
  const std::string& path = ChartPath();
  const size_t size = std::filesystem::file_size(path);
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ScanLines(path));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  g_lineScanSeconds = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LineScan)->Unit(benchmark::kMillisecond);

size_t EventCount(const CBMS& chart) {
  size_t events = 0;
  for (const BmsEventList* list :
       {&chart.bgmList, &chart.bpmList, &chart.bgaList, &chart.keyList}) {
    events += static_cast<size_t>(list->nCount);
  }
  return events;
}

void BM_LoadAndCompile(benchmark::State& state) {
  const std::string& path = ChartPath();
  const size_t size = std::filesystem::file_size(path);
  double seconds = 0.0;
  size_t peak = 0, eventBytes = 0, events = 0;
  for (auto _ : state) {
    auto chart = std::make_unique<CBMS>(nullptr, nullptr);
    const size_t before = g_liveBytes;
    g_peakBytes = before;
    const auto start = std::chrono::steady_clock::now();
    chart->Load(path.c_str(), 0);
    if (chart->Compile() != 0) state.SkipWithError("the chart does not compile");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = g_peakBytes - before;
    events = EventCount(*chart);
    eventBytes = events * (sizeof(BmsEvent) + sizeof(BmsEvent*));
  }
  const double perPass = seconds / static_cast<double>(state.iterations());
  g_loadSeconds = perPass;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["events"] = static_cast<double>(events);
  state.counters["ratio_to_line_scan"] = g_lineScanSeconds > 0 ? g_lineScanSeconds / perPass : 0.0;
  state.counters["peak_per_chart_byte"] = static_cast<double>(peak) / static_cast<double>(size);
  state.counters["peak_less_events"] =
      static_cast<double>(peak - eventBytes) / static_cast<double>(size);
}
BENCHMARK(BM_LoadAndCompile)->Unit(benchmark::kMillisecond);

std::string ReadWhole(const std::string& path) {
  std::string bytes(std::filesystem::file_size(path), '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  bytes.resize(std::fread(&bytes[0], 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

void BM_EncodingDecision(benchmark::State& state) {
  const std::string bytes = ReadWhole(ChartPath());
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DetectTextCodePage(bytes.data(), bytes.size()));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perPass = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["share_of_load"] =
      g_loadSeconds > perPass ? perPass / (g_loadSeconds - perPass) : 0.0;
}
BENCHMARK(BM_EncodingDecision)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
