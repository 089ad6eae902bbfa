// StretchDIBits drawing a 256 × 256 image 1:1 into a layer's pixels, as a background-image
// event does, at 8 bits (colour table) and 24 bits; each as a ratio to a memcpy of the layer's
// 256 × 256 × 4 bytes, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "tests/support/bmp_fields.h"

namespace {

constexpr int kSide = 256;  // pixels
constexpr std::size_t kLayerBytes = kSide * kSide * sizeof(std::uint32_t);
const char* const kBaseline = "Memcpy256x256x4";

// A BITMAPINFO with a full colour table, and pixels of varied values.
struct Image {
  std::vector<std::uint8_t> info;
  std::vector<std::uint8_t> bits;
};

Image MakeImage(WORD bitCount) {
  RawBmpFields fields;
  fields.width = kSide;
  fields.height = kSide;
  fields.bitCount = bitCount;
  if (bitCount == 8) {
    for (int i = 0; i < 256; ++i) fields.table += {char(i), char(255 - i), char(i * 7), 0};
  }
  fields.pixels.resize(static_cast<std::size_t>(kSide) * kSide * bitCount / 8);
  std::uint32_t noise = 1;
  for (char& byte : fields.pixels) byte = static_cast<char>((noise = noise * 1103515245u + 12345u) >> 16);
  const std::string file = MakeBmp(fields);
  const std::size_t pixelsAt = file.size() - fields.pixels.size();
  Image image;
  image.info.assign(file.begin() + kBmpFileHeaderBytes, file.begin() + pixelsAt);
  image.bits.assign(file.begin() + pixelsAt, file.end());
  return image;
}

void Memcpy256x256x4(benchmark::State& state) {
  std::vector<std::uint32_t> from(kSide * kSide, 0x123456), to(kSide * kSide);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kLayerBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLayerBytes));
}

void Stretch(benchmark::State& state, WORD bitCount) {
  const Image image = MakeImage(bitCount);
  std::vector<std::uint32_t> layer(kSide * kSide);
  HDC dc = GdiCreatePixelDC(layer.data(), kSide, kSide, kSide * 4);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(image.info.data());
  for (auto _ : state) {
    const int rows = StretchDIBitsBounded(dc, 0, 0, kSide, kSide, 0, 0, kSide, kSide, image.bits.data(),
                                          image.bits.size(), info, image.info.size(), DIB_RGB_COLORS, SRCCOPY);
    if (rows != kSide) state.SkipWithError("StretchDIBitsBounded did not draw every row");
    benchmark::ClobberMemory();
  }
  DeleteDC(dc);
}

void StretchDIBits8Bit(benchmark::State& state) { Stretch(state, 8); }
void StretchDIBits24Bit(benchmark::State& state) { Stretch(state, 24); }

BENCHMARK(Memcpy256x256x4);
BENCHMARK(StretchDIBits8Bit);
BENCHMARK(StretchDIBits24Bit);

// The console report, followed by every benchmark's time as a multiple of the baseline's.
// With --benchmark_repetitions the fastest repetition of each counts: on a shared machine it
// is the one least disturbed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const auto [entry, added] = realTimes_.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
      if (!added) entry->second = std::min(entry->second, run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    const auto baseline = realTimes_.find(kBaseline);
    if (baseline == realTimes_.end()) return;
    for (const auto& [name, time] : realTimes_) {
      if (name != kBaseline) std::printf("%-24s %6.2f × %s\n", name.c_str(), time / baseline->second, kBaseline);
    }
  }

 private:
  std::map<std::string, double> realTimes_;  // per iteration, in each run's time unit (the same for all)
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
