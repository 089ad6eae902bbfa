// What the stand-in knows about a source format: which coding it is, whether it can be
// converted, the PCM it converts to, and how many frames n source bytes decode to at most.
// A frame is one sample of every channel.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/windows_types.h"

enum class SourceCoding { kPcm, kFloat, kALaw, kMuLaw, kImaAdpcm, kMsAdpcm, kGsm610, kMpegLayer3 };

struct SourceFormat {
  SourceCoding coding;
  WAVEFORMATEX header;       // the first 18 bytes of the record (cbSize zero for PCM)
  std::vector<BYTE> record;  // the whole record as a RIFF format chunk holds it
};

// False when the record describes nothing this stand-in converts.
bool ParseSourceFormat(const WAVEFORMATEX* record, SourceFormat& format);

// The PCM format the source converts to: same channels and rate, 16 bits, 8 for 8-bit PCM.
WAVEFORMATEX SuggestedPcm(const SourceFormat& format);

// The most frames `sourceBytes` bytes of the source can decode to.
std::uint64_t MaxFramesOf(const SourceFormat& format, DWORD sourceBytes);
