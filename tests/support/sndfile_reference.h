// What libsndfile itself reads from a sound file, as the PCM that the converters promise:
// 16-bit samples (float data scaled by 32768 and clipped, since libsndfile's own 16-bit reads
// of float data are unscaled), or 8-bit ones, read to the actual end of the sound. Also
// writers for the fixtures sox cannot make.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ReferencePcm {
  int channels = 0;
  int rate = 0;
  std::vector<std::int16_t> samples;  // interleaved

  // The samples as PCM bytes of `bits` (8 or 16).
  std::string Bytes(int bits) const {
    std::string out;
    for (std::int16_t s : samples) {
      if (bits == 8) {
        out.push_back(static_cast<char>((s + 32768) >> 8));
      } else {
        out.push_back(static_cast<char>(s & 0xFF));
        out.push_back(static_cast<char>((s >> 8) & 0xFF));
      }
    }
    return out;
  }
};

inline std::int16_t ScaleFloatSample(float f) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(f * 32768.0f, -32768.0f, 32767.0f)));
}

inline bool ReadReferencePcm(const std::filesystem::path& path, ReferencePcm& pcm) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return false;
  pcm.channels = info.channels;
  pcm.rate = info.samplerate;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const bool isFloat = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
  std::vector<float> floats(1024 * info.channels);
  std::vector<std::int16_t> shorts(1024 * info.channels);
  for (;;) {
    const sf_count_t got = isFloat ? sf_readf_float(file, floats.data(), 1024) : sf_readf_short(file, shorts.data(), 1024);
    if (got <= 0) break;
    if (isFloat) std::transform(floats.begin(), floats.begin() + got * info.channels, shorts.begin(), ScaleFloatSample);
    pcm.samples.insert(pcm.samples.end(), shorts.begin(), shorts.begin() + got * info.channels);
  }
  sf_close(file);
  return true;
}

// Writes `seconds` of a two-tone test signal through libsndfile in `format`.
inline bool WriteWithSndfile(const std::filesystem::path& path, int format, int channels, int rate, double seconds,
                             double compressionLevel = -1) {
  SF_INFO info = {};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  if (compressionLevel >= 0) {
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &compressionLevel, sizeof compressionLevel);
  }
  const int frames = static_cast<int>(seconds * rate);
  std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double t = static_cast<double>(i) / rate;
      samples[static_cast<std::size_t>(i) * channels + c] =
          static_cast<float>(0.5 * std::sin(2 * M_PI * (440 + 110 * c) * t) + 0.3 * std::sin(2 * M_PI * 1250 * t));
    }
  }
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  return true;
}
