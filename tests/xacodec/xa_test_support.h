// Shared by the xacodec tests: a music-like test signal, the signal-to-noise ratio of a
// decoded copy, and decoding a whole XA file image through the four decoder calls.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "xacodec/xacodec.h"

// Notes of six harmonics each (amplitude 1/k), four notes a second, with a 5 ms attack and an
// exponential decay, plus white noise 46 dB below full scale. The channels play different
// notes so that a mix-up between them shows. Interleaved, left first.
inline std::vector<std::int16_t> MusicLikeSignal(std::size_t frames, int channels,
                                                 std::uint32_t sampleRate) {
  const double kPi = 3.14159265358979323846;
  const double kNotesHz[2][4] = {{220.0, 277.18, 329.63, 440.0}, {146.83, 196.0, 246.94, 293.66}};
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> noise(-160.0, 160.0);
  std::vector<std::int16_t> samples(frames * channels);
  for (std::size_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / sampleRate;
    const int note = static_cast<int>(t * 4.0) % 4;
    const double sinceNote = std::fmod(t, 0.25);
    const double envelope = std::min(sinceNote / 0.005, 1.0) * std::exp(-sinceNote / 0.15);
    for (int c = 0; c < channels; ++c) {
      double value = 0.0;
      for (int k = 1; k <= 6; ++k) value += std::sin(2.0 * kPi * kNotesHz[c][note] * k * t) / k;
      samples[f * channels + c] = static_cast<std::int16_t>(std::lrint(8000.0 * envelope * value + noise(random)));
    }
  }
  return samples;
}

inline double SnrDb(const std::vector<std::int16_t>& original, const std::vector<std::int16_t>& decoded) {
  double signal = 0.0;
  double error = 0.0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    const double difference = static_cast<double>(decoded[i]) - original[i];
    signal += static_cast<double>(original[i]) * original[i];
    error += difference * difference;
  }
  return 10.0 * std::log10(signal / std::max(error, 1e-9));
}

inline XaFileHeader HeaderOf(const std::vector<std::uint8_t>& file) {
  XaFileHeader header{};
  std::memcpy(&header, file.data(), std::min<std::size_t>(file.size(), sizeof header));
  return header;
}

// The PCM of a whole file image, or nothing when any of the calls fails.
inline std::vector<std::int16_t> DecodeFile(const std::vector<std::uint8_t>& file) {
  const XaFileHeader header = HeaderOf(file);
  WAVEFORMATEX format{};
  HXADECODER decoder = xaDecodeOpen(&header, &format);
  DWORD pcmBytes = 0;
  if (!decoder || !xaDecodeSize(decoder, header.nBodyBytes, &pcmBytes)) {
    xaDecodeClose(decoder);
    return {};
  }
  std::vector<std::int16_t> pcm(pcmBytes / 2);
  XaStreamHeader stream{};
  stream.pbSrc = file.data() + kXaFileHeaderBytes;
  stream.cbSrcLength = static_cast<DWORD>(file.size() - kXaFileHeaderBytes);
  stream.pbDst = reinterpret_cast<BYTE*>(pcm.data());
  stream.cbDstLength = pcmBytes;
  const BOOL converted = xaDecodeConvert(decoder, &stream);
  xaDecodeClose(decoder);
  if (!converted) return {};
  return pcm;
}
