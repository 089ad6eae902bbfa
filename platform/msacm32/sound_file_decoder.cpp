// Whole-file decoding of Ogg Vorbis, Ogg Opus, FLAC and MP3 through libsndfile. The PCM is
// decoded into a block of the C heap that grows with what is actually decoded, never by a
// frame count that the file claims, and that is handed over whole.
#include "platform/msacm32/sound_file_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/handle_table_private.h"
#include "platform/msacm32/memory_sound_file_private.h"
#include "platform/msacm32/msacm32.h"

struct FreePcm {
  void operator()(BYTE* block) const { std::free(block); }
};
using PcmBlock = std::unique_ptr<BYTE[], FreePcm>;

struct HSOUNDFILEDECODER__ {
  WAVEFORMATEX pcm;
  PcmBlock samples;  // null once taken
  DWORD sampleBytes;
};

namespace {

constexpr WORD kPcmBits = 16;
constexpr DWORD kMaxChannels = 2;
constexpr DWORD kDecodeStepBytes = 256 * 1024;

const int kContainers[] = {SF_FORMAT_OGG, SF_FORMAT_FLAC, SF_FORMAT_MPEG};

HandleTable<HSOUNDFILEDECODER__> g_decoders;

// The containers are told by their first bytes before libsndfile sees any: it guesses a format
// from the content and so would also parse what its other readers take, such as a RIFF file
// that the WAV loader refused, whose malformed LIST chunk can make it loop for ever. Opus and
// FLAC may come in Ogg; an MP3 file starts with its ID3 tag or a frame's sync bits.
bool HasContainerMagic(const BYTE* file, DWORD bytes) {
  const auto startsWith = [&](const char* magic) {
    const std::size_t length = std::strlen(magic);
    return bytes >= length && std::memcmp(file, magic, length) == 0;
  };
  if (startsWith("OggS") || startsWith("fLaC") || startsWith("ID3")) return true;
  return bytes >= 2 && file[0] == 0xFF && (file[1] & 0xE0) == 0xE0;
}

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

// realloc for a block that owns its memory: false, with the block as it was, when memory runs out.
bool Resize(PcmBlock& block, std::size_t bytes) {
  void* resized = std::realloc(block.get(), bytes);
  if (resized == nullptr) return false;
  static_cast<void>(block.release());
  block.reset(static_cast<BYTE*>(resized));
  return true;
}

// Decodes to the end; false when the sound passes the size limit or memory runs out. The block
// grows by doubling, so that a long sound moves a few times rather than once a step, and only
// the decoder writes it; at the end it is cut to what was decoded.
bool DecodeAll(MemorySoundFile& file, HSOUNDFILEDECODER__& decoder) {
  std::size_t capacity = 0, done = 0;
  for (;;) {
    if (done > kSoundFileMaxPcmBytes) return false;
    if (capacity - done < kDecodeStepBytes) {
      capacity = std::max<std::size_t>(capacity * 2, kDecodeStepBytes);
      if (!Resize(decoder.samples, capacity)) return false;
    }
    const DWORD got = file.ReadPcm(decoder.samples.get() + done, kDecodeStepBytes, kPcmBits);
    done += got;
    if (got < kDecodeStepBytes) break;
  }
  if (done == 0 || done > kSoundFileMaxPcmBytes) return false;
  Resize(decoder.samples, done);
  decoder.sampleBytes = static_cast<DWORD>(done);
  return true;
}

}  // namespace

MMRESULT SoundFileDecodeOpen(HSOUNDFILEDECODER* decoder, const BYTE* file, DWORD fileBytes, WAVEFORMATEX* pcmFormat) {
  if (decoder == nullptr || file == nullptr || pcmFormat == nullptr) return MMSYSERR_INVALPARAM;
  *decoder = nullptr;
  if (!HasContainerMagic(file, fileBytes)) return ACMERR_NOTPOSSIBLE;
  MemorySoundFile sound({}, file, fileBytes);
  if (!sound.Open() || !IsAcceptedContainer(sound.info())) return ACMERR_NOTPOSSIBLE;
  const SF_INFO& info = sound.info();
  if (info.channels < 1 || static_cast<DWORD>(info.channels) > kMaxChannels || info.samplerate <= 0) {
    return ACMERR_NOTPOSSIBLE;
  }
  HSOUNDFILEDECODER opened = new (std::nothrow) HSOUNDFILEDECODER__{PcmFormatOf(info), nullptr, 0};
  if (opened == nullptr) return MMSYSERR_NOMEM;
  if (!DecodeAll(sound, *opened)) {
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
  *pcmBytes = decoder->sampleBytes;
  return MMSYSERR_NOERROR;
}

MMRESULT SoundFileDecodeTakePcm(HSOUNDFILEDECODER decoder, BYTE** pcm, DWORD* pcmBytes) {
  if (!g_decoders.Contains(decoder)) return MMSYSERR_INVALHANDLE;
  if (pcm == nullptr || pcmBytes == nullptr) return MMSYSERR_INVALPARAM;
  if (decoder->samples == nullptr) return ACMERR_NOTPOSSIBLE;
  *pcm = decoder->samples.release();
  *pcmBytes = std::exchange(decoder->sampleBytes, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT SoundFileDecodeClose(HSOUNDFILEDECODER decoder) {
  if (!g_decoders.Remove(decoder)) return MMSYSERR_INVALHANDLE;
  delete decoder;
  return MMSYSERR_NOERROR;
}
