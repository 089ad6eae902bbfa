// Whole-file decoding of Ogg Vorbis, Ogg Opus, FLAC and MP3 through libsndfile. The PCM is
// decoded into a block that grows with what is actually decoded, never by a frame count that
// the file claims.
#include "platform/msacm32/sound_file_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/handle_table_private.h"
#include "platform/msacm32/memory_sound_file_private.h"
#include "platform/msacm32/msacm32.h"

struct HSOUNDFILEDECODER__ {
  WAVEFORMATEX pcm;
  std::vector<BYTE> samples;
};

namespace {

constexpr WORD kPcmBits = 16;
constexpr DWORD kMaxChannels = 2;
constexpr DWORD kDecodeStepBytes = 256 * 1024;

const int kContainers[] = {SF_FORMAT_OGG, SF_FORMAT_FLAC, SF_FORMAT_MPEG};

HandleTable<HSOUNDFILEDECODER__> g_decoders;

bool IsAcceptedContainer(const SF_INFO& info) {
  const int container = info.format & SF_FORMAT_TYPEMASK;
  return std::find(std::begin(kContainers), std::end(kContainers), container) != std::end(kContainers);
}

WAVEFORMATEX PcmFormatOf(const SF_INFO& info) {
  WAVEFORMATEX pcm = {};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = static_cast<WORD>(info.channels);
  pcm.nSamplesPerSec = static_cast<DWORD>(info.samplerate);
  pcm.wBitsPerSample = kPcmBits;
  pcm.nBlockAlign = static_cast<WORD>(pcm.nChannels * kPcmBits / 8);
  pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
  return pcm;
}

// Decodes to the end in steps; false when the sound passes the size limit.
bool DecodeAll(MemorySoundFile& file, std::vector<BYTE>& samples) {
  for (;;) {
    const std::size_t done = samples.size();
    if (done > kSoundFileMaxPcmBytes) return false;
    samples.resize(done + kDecodeStepBytes);
    const DWORD got = file.ReadPcm(samples.data() + done, kDecodeStepBytes, kPcmBits);
    samples.resize(done + got);
    if (got < kDecodeStepBytes) return samples.size() <= kSoundFileMaxPcmBytes;
  }
}

}  // namespace

MMRESULT SoundFileDecodeOpen(HSOUNDFILEDECODER* decoder, const BYTE* file, DWORD fileBytes, WAVEFORMATEX* pcmFormat) {
  if (decoder == nullptr || file == nullptr || pcmFormat == nullptr) return MMSYSERR_INVALPARAM;
  *decoder = nullptr;
  MemorySoundFile sound({}, file, fileBytes);
  if (!sound.Open() || !IsAcceptedContainer(sound.info())) return ACMERR_NOTPOSSIBLE;
  const SF_INFO& info = sound.info();
  if (info.channels < 1 || static_cast<DWORD>(info.channels) > kMaxChannels || info.samplerate <= 0) {
    return ACMERR_NOTPOSSIBLE;
  }
  HSOUNDFILEDECODER opened = new (std::nothrow) HSOUNDFILEDECODER__{PcmFormatOf(info), {}};
  if (opened == nullptr) return MMSYSERR_NOMEM;
  if (!DecodeAll(sound, opened->samples) || opened->samples.empty()) {
    delete opened;
    return ACMERR_NOTPOSSIBLE;
  }
  g_decoders.Add(opened);
  *decoder = opened;
  *pcmFormat = opened->pcm;
  return MMSYSERR_NOERROR;
}

MMRESULT SoundFileDecodeSize(HSOUNDFILEDECODER decoder, DWORD* pcmBytes) {
  if (!g_decoders.Contains(decoder)) return MMSYSERR_INVALHANDLE;
  if (pcmBytes == nullptr) return MMSYSERR_INVALPARAM;
  *pcmBytes = static_cast<DWORD>(decoder->samples.size());
  return MMSYSERR_NOERROR;
}

MMRESULT SoundFileDecodeConvert(HSOUNDFILEDECODER decoder, BYTE* destination, DWORD destinationBytes,
                                DWORD* destinationBytesUsed) {
  if (!g_decoders.Contains(decoder)) return MMSYSERR_INVALHANDLE;
  if (destination == nullptr || destinationBytesUsed == nullptr) return MMSYSERR_INVALPARAM;
  const DWORD bytes = std::min<DWORD>(destinationBytes, static_cast<DWORD>(decoder->samples.size()));
  std::memcpy(destination, decoder->samples.data(), bytes);
  *destinationBytesUsed = bytes;
  return MMSYSERR_NOERROR;
}

MMRESULT SoundFileDecodeClose(HSOUNDFILEDECODER decoder) {
  if (!g_decoders.Remove(decoder)) return MMSYSERR_INVALHANDLE;
  delete decoder;
  return MMSYSERR_NOERROR;
}
