// The XA file header: validation on the way in, construction on the way out, so that the
// encoder can only write what the decoder accepts.
#include "xacodec/file_header.h"

#include <cstring>

#include "xacodec/sound_group.h"

namespace xa {
namespace {

// Turns the raw header bytes into a checked SoundInfo and back. ReadFileHeader and MakeFileHeader
// both go through LayoutIsValid and SizesFor, so the limits and the size arithmetic exist once.
// Reading recomputes the body size from the frame count and compares it with the stored one;
// writing stores the computed size.
constexpr char kMagic[4] = {'K', 'W', 'D', '1'};

std::uint32_t ReadRate(const XaFileHeader& header) {
  const BYTE* b = header.abSampleRate;
  return b[0] | b[1] << 8 | static_cast<std::uint32_t>(b[2]) << 16;
}

bool ReservedBytesAreZero(const XaFileHeader& header) {
  for (BYTE b : header.abReserved) {
    if (b != 0) return false;
  }
  return true;
}

bool DescribesCoding(const XaFileHeader& header) {
  return std::memcmp(header.szMagic, kMagic, sizeof kMagic) == 0 &&
         header.nCoding == kXaCodingAdpcm4 && ReservedBytesAreZero(header);
}

bool LayoutIsValid(int channels, std::uint32_t sampleRate) {
  return (channels == 1 || channels == 2) && sampleRate >= kMinSampleRate &&
         sampleRate <= kMaxSampleRate;
}

// The body and the PCM of `frames` frames, or false when either size exceeds 32 bits.
bool SizesFor(std::uint64_t frames, int channels, std::uint32_t* bodyBytes,
              std::uint32_t* pcmBytes) {
  // Computed in 64 bits so that the test below sees the true sizes. 1,000 stereo frames are 2,000
  // samples, which need 9 groups of 224: a body of 1,152 bytes for 4,000 bytes of PCM.
  const std::uint64_t body = GroupsForFrames(frames, channels) * kGroupBytes;
  const std::uint64_t pcm = frames * static_cast<std::uint64_t>(channels) * kBytesPerSample;
  if (body > UINT32_MAX || pcm > UINT32_MAX) return false;
  *bodyBytes = static_cast<std::uint32_t>(body);
  *pcmBytes = static_cast<std::uint32_t>(pcm);
  return true;
}

}  // namespace

bool ReadFileHeader(const XaFileHeader& header, SoundInfo* info) {
  SoundInfo read;
  read.channels = header.nChannels;
  read.sampleRate = ReadRate(header);
  read.frames = header.nSamples;
  if (!DescribesCoding(header) || !LayoutIsValid(read.channels, read.sampleRate)) return false;
  if (!SizesFor(read.frames, read.channels, &read.bodyBytes, &read.pcmBytes)) return false;
  // Equality makes the body a whole number of groups that holds every declared frame, which the
  // decoder's size arithmetic relies on.
  if (read.bodyBytes != header.nBodyBytes) return false;
  *info = read;
  return true;
}

bool MakeFileHeader(int channels, std::uint32_t sampleRate, std::uint64_t frames,
                    XaFileHeader* header) {
  std::uint32_t bodyBytes = 0;
  std::uint32_t pcmBytes = 0;
  // The frame limit is tested before SizesFor runs, so its 64-bit products cannot wrap.
  if (!LayoutIsValid(channels, sampleRate) || frames > UINT32_MAX ||
      !SizesFor(frames, channels, &bodyBytes, &pcmBytes)) {
    return false;
  }
  *header = XaFileHeader{};
  std::memcpy(header->szMagic, kMagic, sizeof kMagic);
  header->nBodyBytes = bodyBytes;
  header->nSamples = static_cast<DWORD>(frames);
  // Low byte first, as ReadRate expects: 192,000 is 0x02EE00 and is stored as 00 EE 02.
  header->abSampleRate[0] = static_cast<BYTE>(sampleRate);
  header->abSampleRate[1] = static_cast<BYTE>(sampleRate >> 8);
  header->abSampleRate[2] = static_cast<BYTE>(sampleRate >> 16);
  header->nChannels = static_cast<BYTE>(channels);
  header->nCoding = kXaCodingAdpcm4;
  return true;
}

}  // namespace xa
