// Decoding a ten-second stereo XA sound at 44,100 Hz, against copying its PCM with memcpy in
// the same iterations. Counters: decode_vs_memcpy (decode time / copy time) and
// decode_share_of_realtime (decode time / the sound's duration).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "tests/xacodec/xa_test_support.h"
#include "xacodec/xa_encoder.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kFrames = 10 * kRate;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_XaDecodeVsMemcpy(benchmark::State& state) {
  const std::vector<std::int16_t> original = MusicLikeSignal(kFrames, 2, kRate);
  std::vector<std::uint8_t> file;
  XaEncode(original.data(), kFrames, 2, kRate, &file);
  const XaFileHeader header = HeaderOf(file);
  WAVEFORMATEX format{};
  HXADECODER decoder = xaDecodeOpen(&header, &format);
  // Two bytes per 16-bit sample: 441,000 frames of 2 channels are 882,000 samples, so 1,764,000
  // bytes.
  std::vector<BYTE> pcm(original.size() * 2);
  std::vector<BYTE> copy(pcm.size());
  double decodeSeconds = 0.0;
  double copySeconds = 0.0;
  for (auto _ : state) {
    // Built afresh for each iteration, so every decode gets the whole body and the full output
    // buffer, while the decoder stays open across them.
    XaStreamHeader stream{file.data() + kXaFileHeaderBytes, header.nBodyBytes, 0,
                          pcm.data(), static_cast<DWORD>(pcm.size()), 0};
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(xaDecodeConvert(decoder, &stream));
    // Makes the compiler treat the decoded bytes as used, so their writes cannot be dropped or
    // moved past the clock reading.
    benchmark::ClobberMemory();
    decodeSeconds += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), pcm.data(), pcm.size());
    benchmark::ClobberMemory();
    copySeconds += SecondsSince(start);
  }
  xaDecodeClose(decoder);
  const double iterations = static_cast<double>(state.iterations());
  // Both sums cover the same iterations, so the count cancels here; the next counter must divide
  // by it: 1 s over 100 iterations is 0.01 s per decode, a share of 0.001.
  state.counters["decode_vs_memcpy"] = decodeSeconds / copySeconds;
  state.counters["decode_share_of_realtime"] = decodeSeconds / iterations / (static_cast<double>(kFrames) / kRate);
  // Counts the PCM once per iteration, but the reported rate divides by loop time that includes
  // the copy.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pcm.size()));
}
BENCHMARK(BM_XaDecodeVsMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
