// An XA file of any content: the decoder on the bytes in memory, then the loader on the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/sound_file_run.h"
#include "sound/sound_buffer.h"
#include "xacodec/xacodec.h"

namespace {

// The PCM is sized from what the decoder says; a header claiming more than this is decoded
// only as far as the check of the destination's room, which is part of what is fuzzed.
constexpr DWORD kMostPcmBytes = 16u << 20;

void Decode(const std::uint8_t* data, std::size_t size) {
  if (size < kXaFileHeaderBytes) return;
  XaFileHeader header;
  std::memcpy(&header, data, sizeof header);
  WAVEFORMATEX format;
  HXADECODER decoder = xaDecodeOpen(&header, &format);
  if (decoder == nullptr) return;
  const DWORD bodyBytes = static_cast<DWORD>(size - kXaFileHeaderBytes);
  DWORD pcmBytes = 0;
  if (!xaDecodeSize(decoder, header.nBodyBytes, &pcmBytes)) pcmBytes = 0;
  std::vector<BYTE> pcm(pcmBytes <= kMostPcmBytes ? pcmBytes : kMostPcmBytes);
  XaStreamHeader stream{};
  stream.pbSrc = data + kXaFileHeaderBytes;
  stream.cbSrcLength = bodyBytes;
  stream.pbDst = pcm.data();
  stream.cbDstLength = static_cast<DWORD>(pcm.size());
  xaDecodeConvert(decoder, &stream);
  xaDecodeClose(decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Decode(data, size);
  RunSoundFile("sound.xa", data, size, &CDSBuffer::LoadXA);
  return 0;
}
