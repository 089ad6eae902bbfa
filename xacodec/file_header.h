// Reading and writing the XA file header: the one place that knows which headers describe a
// sound this library can decode. Private to xacodec.
#pragma once

#include <cstdint>

#include "xacodec/xacodec.h"

namespace xa {

constexpr std::uint32_t kMinSampleRate = 8000;
constexpr std::uint32_t kMaxSampleRate = 192000;
constexpr std::uint32_t kBytesPerSample = 2;

// What a header says, in the units the codec works in.
struct SoundInfo {
  int channels = 0;
  std::uint32_t sampleRate = 0;  // frames per second
  std::uint32_t frames = 0;
  std::uint32_t bodyBytes = 0;
  std::uint32_t pcmBytes = 0;  // frames × channels × 2
};

// False, leaving *info as it was, for every header xaDecodeOpen refuses.
bool ReadFileHeader(const XaFileHeader& header, SoundInfo* info);

// The header of a sound of `frames` frames; false when no valid header can describe it.
bool MakeFileHeader(int channels, std::uint32_t sampleRate, std::uint64_t frames,
                    XaFileHeader* header);

}  // namespace xa
