// The PCM formats secondary buffers accept, and the conversion of a buffer's own bytes to the
// device format (44,100 Hz, 16-bit, stereo) that the mixer reads; a buffer already in that
// format needs none.
//
// Other rates go through libsoxr's one-shot resampler at high quality (the one-shot call's
// own default is low quality), once per Unlock, so that playing costs no resampling. The
// result is exactly deviceFrames long: what the resampler leaves short is silence.
#include <soxr.h>

#include <algorithm>
#include <memory>
#include <new>

#include "platform/dsound/dsound_private.h"

namespace {

constexpr std::uint32_t kMinRateHz = 8000;
constexpr std::uint32_t kMaxRateHz = 192000;

using Samples = std::unique_ptr<std::int16_t[]>;

// Not zeroed: each conversion writes every sample of its block, silence included.
Samples NewSamples(std::size_t count) { return Samples(new (std::nothrow) std::int16_t[count]); }

// 8-bit samples are unsigned, as in WAV files.
std::int16_t DeviceSample(BYTE sample) { return static_cast<std::int16_t>((sample - 128) * 256); }
std::int16_t DeviceSample(std::int16_t sample) { return sample; }

void Widen(const BYTE* samples, std::size_t count, std::int16_t* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = DeviceSample(samples[i]);
}

template <typename Sample>
void SpreadToStereo(const Sample* mono, std::size_t frames, std::int16_t* out) {
  for (std::size_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = DeviceSample(mono[i]);
}

// Mono samples at the start of `samples` become stereo frames in place. Going from the end, no
// sample is overwritten before it is read.
void SpreadToStereoInPlace(std::int16_t* samples, std::size_t frames) {
  for (std::size_t i = frames; i-- > 0;) samples[2 * i] = samples[2 * i + 1] = samples[i];
}

// What a conversion reads: a buffer's own bytes in its format, and its lengths in own and
// device frames.
struct OwnSound {
  const WAVEFORMATEX& format;
  const BYTE* bytes;
  std::size_t ownFrames;
  std::size_t deviceFrames;
  const std::int16_t* Samples16() const { return reinterpret_cast<const std::int16_t*>(bytes); }
};

// At the device rate a buffer has as many device frames as own ones, so each own frame goes
// straight to its device frame. 16-bit stereo never comes here: the mixer reads it as it is.
void ConvertAtDeviceRate(const OwnSound& own, std::int16_t* out) {
  if (own.format.wBitsPerSample == 16) {
    SpreadToStereo(own.Samples16(), own.ownFrames, out);
  } else if (own.format.nChannels == 1) {
    SpreadToStereo(own.bytes, own.ownFrames, out);
  } else {
    Widen(own.bytes, own.ownFrames * kDeviceChannels, out);
  }
}

// Writes deviceFrames frames of the buffer's own channels from the start of `out`. soxr reads
// 16-bit samples in place; 8-bit ones are widened first.
HRESULT Resample(const OwnSound& own, std::int16_t* out) {
  const unsigned channels = own.format.nChannels;
  Samples widened;
  const std::int16_t* in = own.Samples16();
  if (own.format.wBitsPerSample == 8) {
    widened = NewSamples(own.ownFrames * channels);
    if (widened == nullptr) return DSERR_OUTOFMEMORY;
    Widen(own.bytes, own.ownFrames * channels, widened.get());
    in = widened.get();
  }
  // No dither: its noise is seeded at random, and the same buffer must always mix the same.
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  std::size_t usedFrames = 0;
  std::size_t madeFrames = 0;
  const soxr_error_t error = soxr_oneshot(own.format.nSamplesPerSec, kDeviceRateHz, channels, in, own.ownFrames,
                                          &usedFrames, out, own.deviceFrames, &madeFrames, &io, &quality, nullptr);
  if (error != nullptr) return DSERR_GENERIC;
  std::fill(out + madeFrames * channels, out + own.deviceFrames * channels, std::int16_t{0});
  return DS_OK;
}

HRESULT ConvertOwnSound(const OwnSound& own, Samples* samples) {
  Samples converted = NewSamples(own.deviceFrames * kDeviceChannels);
  if (converted == nullptr) return DSERR_OUTOFMEMORY;
  if (own.format.nSamplesPerSec == kDeviceRateHz) {
    ConvertAtDeviceRate(own, converted.get());
  } else {
    const HRESULT result = Resample(own, converted.get());
    if (FAILED(result)) return result;
    if (own.format.nChannels == 1) SpreadToStereoInPlace(converted.get(), own.deviceFrames);
  }
  *samples = std::move(converted);
  return DS_OK;
}

}  // namespace

// Tags, channel counts, sizes and rates that the mixer does not take are DSERR_BADFORMAT; a
// record that contradicts itself is DSERR_INVALIDPARAM.
HRESULT DSoundCheckPcmFormat(const WAVEFORMATEX& format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (format.nChannels == 0 || format.wBitsPerSample == 0 || format.nSamplesPerSec == 0) {
    return DSERR_INVALIDPARAM;
  }
  const std::uint64_t blockBytes = std::uint64_t{format.nChannels} * format.wBitsPerSample / 8;
  if (format.nBlockAlign != blockBytes || format.nAvgBytesPerSec != format.nSamplesPerSec * blockBytes) {
    return DSERR_INVALIDPARAM;
  }
  if (format.nChannels > 2 || (format.wBitsPerSample != 8 && format.wBitsPerSample != 16))
    return DSERR_BADFORMAT;
  if (format.nSamplesPerSec < kMinRateHz || format.nSamplesPerSec > kMaxRateHz) return DSERR_BADFORMAT;
  return DS_OK;
}

bool DSoundIsDeviceFormat(const WAVEFORMATEX& format) {
  return format.nSamplesPerSec == kDeviceRateHz && format.nChannels == kDeviceChannels &&
         format.wBitsPerSample == 16;
}

std::size_t DSoundDeviceFramesFor(std::size_t ownFrames, std::uint32_t rateHz) {
  const std::uint64_t frames = (std::uint64_t{ownFrames} * kDeviceRateHz + rateHz / 2) / rateHz;
  return std::max<std::size_t>(1, static_cast<std::size_t>(frames));
}

// One block, written once: at the device rate straight from the own bytes; otherwise resampled
// into it (mono into its first half, then spread to stereo there).
HRESULT DSoundConvertToDevice(const DSoundVoice& voice, Samples* samples) {
  return ConvertOwnSound({voice.format, voice.OwnBytes(), voice.ownFrames, voice.deviceFrames}, samples);
}

// The same conversion as a buffer of `bytes` bytes would make at Unlock: as many own frames,
// the same device frames.
HRESULT DSoundMakeDeviceCopy(const WAVEFORMATEX* format, const void* bytes, DWORD size, void** copy) {
  if (format == nullptr || bytes == nullptr || copy == nullptr) return DSERR_INVALIDPARAM;
  *copy = nullptr;
  const HRESULT formatChecked = DSoundCheckPcmFormat(*format);
  if (FAILED(formatChecked)) return formatChecked;
  if (size < format->nBlockAlign || size % format->nBlockAlign != 0) return DSERR_INVALIDPARAM;
  if (DSoundIsDeviceFormat(*format)) return DS_OK;
  const std::size_t ownFrames = size / format->nBlockAlign;
  Samples converted;
  const HRESULT result = ConvertOwnSound(
      {*format, static_cast<const BYTE*>(bytes), ownFrames, DSoundDeviceFramesFor(ownFrames, format->nSamplesPerSec)},
      &converted);
  if (SUCCEEDED(result)) *copy = converted.release();
  return result;
}

void DSoundFreeDeviceCopy(void* copy) { delete[] static_cast<std::int16_t*>(copy); }
