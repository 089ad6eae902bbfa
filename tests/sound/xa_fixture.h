// XA files for the sound tests, made with the project's encoder.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "xacodec/xa_encoder.h"
#include "xacodec/xacodec.h"

// A tone of `frames` frames, encoded; the whole file image.
inline std::string XaTone(std::size_t frames, int channels, std::uint32_t rate) {
  std::vector<std::int16_t> samples(frames * channels);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(8000 * std::sin(0.05 * static_cast<double>(i / channels)));
  }
  std::vector<std::uint8_t> file;
  XaEncode(samples.data(), frames, channels, rate, &file);
  return std::string(file.begin(), file.end());
}

// The 16-bit PCM the decoder makes of a whole file image.
inline std::string XaDecoded(const std::string& file) {
  XaFileHeader header;
  std::memcpy(&header, file.data(), sizeof header);
  WAVEFORMATEX format = {};
  HXADECODER decoder = xaDecodeOpen(&header, &format);
  DWORD bytes = 0;
  xaDecodeSize(decoder, header.nBodyBytes, &bytes);
  std::string pcm(bytes, '\0');
  XaStreamHeader stream = {};
  stream.pbSrc = reinterpret_cast<const BYTE*>(file.data()) + kXaFileHeaderBytes;
  stream.cbSrcLength = header.nBodyBytes;
  stream.pbDst = reinterpret_cast<BYTE*>(&pcm[0]);
  stream.cbDstLength = bytes;
  xaDecodeConvert(decoder, &stream);
  xaDecodeClose(decoder);
  return pcm;
}

// The file with its header's field at `offset` (4 bytes) replaced.
inline std::string WithHeaderField(std::string file, std::size_t offset, std::uint32_t value) {
  std::memcpy(&file[offset], &value, 4);
  return file;
}
