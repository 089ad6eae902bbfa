// The PCM formats secondary buffers accept, and the conversion of a buffer's own bytes to the
// device format (44,100 Hz, 16-bit, stereo) that the mixer reads.
//
// Other rates go through libsoxr's one-shot resampler at high quality (the one-shot call's
// own default is low quality), once per Unlock, so that playing costs no resampling. The
// result is exactly deviceFrames long: what the resampler leaves short is silence.
#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/dsound/dsound_private.h"

namespace {

constexpr std::uint32_t kMinRateHz = 8000;
constexpr std::uint32_t kMaxRateHz = 192000;

using Samples = std::unique_ptr<std::int16_t[]>;

// Zeroed: whatever the resampler leaves short must be silence.
Samples NewSamples(std::size_t count) { return Samples(new (std::nothrow) std::int16_t[count]()); }

// The own bytes as signed 16-bit samples, channels as they are.
Samples WidenTo16Bits(const DSoundVoice& voice) {
  const std::size_t count = voice.ownFrames * voice.format.nChannels;
  Samples samples = NewSamples(count);
  if (samples == nullptr) return nullptr;
  const BYTE* bytes = voice.bytes.get();
  if (voice.format.wBitsPerSample == 8) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>((bytes[i] - 128) * 256);
  } else {
    std::memcpy(samples.get(), bytes, count * sizeof(std::int16_t));  // little-endian, as in WAV files
  }
  return samples;
}

HRESULT Resample(const DSoundVoice& voice, const std::int16_t* in, Samples* out) {
  const unsigned channels = voice.format.nChannels;
  *out = NewSamples(voice.deviceFrames * channels);
  if (*out == nullptr) return DSERR_OUTOFMEMORY;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  std::size_t usedFrames = 0;
  std::size_t madeFrames = 0;
  const soxr_error_t error =
      soxr_oneshot(voice.format.nSamplesPerSec, kDeviceRateHz, channels, in, voice.ownFrames, &usedFrames,
                   out->get(), voice.deviceFrames, &madeFrames, &io, &quality, nullptr);
  return error == nullptr ? DS_OK : DSERR_GENERIC;
}

Samples SpreadToStereo(Samples mono, std::size_t frames) {
  Samples stereo = NewSamples(frames * kDeviceChannels);
  if (stereo == nullptr) return nullptr;
  for (std::size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
  return stereo;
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

std::size_t DSoundDeviceFramesFor(std::size_t ownFrames, std::uint32_t rateHz) {
  const std::uint64_t frames = (std::uint64_t{ownFrames} * kDeviceRateHz + rateHz / 2) / rateHz;
  return std::max<std::size_t>(1, static_cast<std::size_t>(frames));
}

HRESULT DSoundConvertToDevice(const DSoundVoice& voice, Samples* samples) {
  Samples converted = WidenTo16Bits(voice);
  if (converted == nullptr) return DSERR_OUTOFMEMORY;
  if (voice.format.nSamplesPerSec != kDeviceRateHz) {
    Samples resampled;
    const HRESULT result = Resample(voice, converted.get(), &resampled);
    if (FAILED(result)) return result;
    converted = std::move(resampled);
  }
  if (voice.format.nChannels == 1) {
    converted = SpreadToStereo(std::move(converted), voice.deviceFrames);
    if (converted == nullptr) return DSERR_OUTOFMEMORY;
  }
  *samples = std::move(converted);
  return DS_OK;
}
