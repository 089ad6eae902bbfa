// Loading an image-heavy chart's pictures: 48 PNG files of 512 × 512 (noise over a gradient, so
// that they compress as photographs do) read and decoded into image slots, one after another
// on the loading thread (CDDraw::LoadBmp, the baseline) and with the worker pool decoding them
// ahead while the loading thread fills the slots in id order (ImagePrefetch), as a chart load
// does. Each iteration times both.
//
// Counters:
//   all_cores_vs_sequential  time with the pool / time on the loading thread alone
//   first_vs_sequential      the same for the first (cold) round, before any warm-up
//   workers                  the pool's threads
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/kernel32/thread_pool.h"
#include "tests/support/png_image.h"
#include "tests/support/temp_dir.h"
#include "video/image_prefetch.h"
#include "video/screen.h"

namespace {

constexpr int kImageCount = 48;
constexpr int kSide = 512;

PixelImage Picture(int index) {
  PixelImage image{kSide, kSide, {}};
  std::uint32_t seed = 2166136261u + static_cast<std::uint32_t>(index);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t noise = (seed >> 24) & 0x1F;
      image.pixels.push_back(((x / 2 + noise) & 0xFF) << 16 | ((y / 2 + noise) & 0xFF) << 8 | ((x + y + index) & 0xFF));
    }
  }
  return image;
}

std::vector<std::string> WriteImages(const TempDir& dir) {
  std::vector<std::string> paths;
  for (int i = 0; i < kImageCount; ++i) {
    paths.push_back((dir.path() / ("image" + std::to_string(i) + ".png")).string());
    WritePng(paths.back(), Picture(i));
  }
  return paths;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double LoadSequentially(const std::vector<std::string>& paths) {
  const auto start = std::chrono::steady_clock::now();
  CDDraw screen;
  for (int id = 0; id < kImageCount; ++id) screen.LoadBmp(paths[static_cast<std::size_t>(id)].c_str(), id);
  return SecondsSince(start);
}

double LoadOnAllCores(const std::vector<std::string>& paths) {
  const auto start = std::chrono::steady_clock::now();
  CDDraw screen;
  ImagePrefetch prefetch;
  for (int id = 0; id < kImageCount; ++id) prefetch.Add(id, paths[static_cast<std::size_t>(id)].c_str());
  prefetch.Start();
  for (int id = 0; id < kImageCount; ++id) {
    const char* path = paths[static_cast<std::size_t>(id)].c_str();
    screen.PlaceImage(path, id, prefetch.Take(id, path));
  }
  return SecondsSince(start);
}

void BM_LoadImageHeavyChart(benchmark::State& state) {
  TempDir dir;
  const std::vector<std::string> paths = WriteImages(dir);
  const double firstPool = LoadOnAllCores(paths);
  const double firstAlone = LoadSequentially(paths);
  double alone = 0, pool = 0;
  for (auto _ : state) {
    alone += LoadSequentially(paths);
    pool += LoadOnAllCores(paths);
  }
  state.counters["all_cores_vs_sequential"] = pool / alone;
  state.counters["first_vs_sequential"] = firstPool / firstAlone;
  state.counters["workers"] = ThreadpoolWorkerCount();
}
BENCHMARK(BM_LoadImageHeavyChart)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
