// IDirectSoundBuffer: the primary buffer and the secondary buffers, their creation and release.
//
// Secondary buffers hold their own bytes, which Lock hands out; Unlock hands the whole buffer
// to the mixer in the device format: a converted copy, or, for a buffer already in that
// format, its own bytes, lent until the next Lock. Positions are bytes of the buffer's own
// format, mapped in proportion to the device frames the mixer counts.
//
// The primary buffer only stands for the output: the device mixes from its creation to its
// release at 44,100 Hz, 16-bit, stereo, whatever SetFormat was told. Its data cannot be
// written (that needs the write-primary level, which is not provided).
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "platform/dsound/dsound_private.h"

namespace {

DWORD RoundUpToBlock(DWORD bytes, WORD blockBytes) {
  return (bytes + blockBytes - 1) / blockBytes * blockBytes;
}

DWORD OwnBytesAt(const DSoundVoice& voice, std::size_t deviceFrame) {
  const std::uint64_t ownFrame = std::uint64_t{deviceFrame} * voice.ownFrames / voice.deviceFrames;
  return static_cast<DWORD>(ownFrame * voice.format.nBlockAlign);
}

// Rounded up, so that a position set while stopped reads back unchanged whenever the device
// format has at least as many frames as the buffer's own.
std::size_t DeviceFrameAt(const DSoundVoice& voice, DWORD ownBytes) {
  const std::uint64_t ownFrame = ownBytes / voice.format.nBlockAlign;
  const std::uint64_t frame = (ownFrame * voice.deviceFrames + voice.ownFrames - 1) / voice.ownFrames;
  return static_cast<std::size_t>(std::min<std::uint64_t>(frame, voice.deviceFrames - 1));
}

// Whether [block, block + bytes) lies within the buffer's own bytes.
bool InBuffer(const DSoundVoice& voice, const void* block, DWORD bytes) {
  if (voice.ownSamples == nullptr) return false;
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(voice.OwnBytes());
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
  return block != nullptr && at >= begin && at - begin <= voice.sizeBytes &&
         bytes <= voice.sizeBytes - (at - begin);
}

// Hundredths of a decibel to a linear factor; the minimum is silence, not -100 dB.
float GainFor(LONG hundredthsDb) {
  if (hundredthsDb <= DSBVOLUME_MIN) return 0.0f;
  return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

std::unique_ptr<DSoundVoice> NewVoice(DSoundDevice* device, DWORD flags) {
  std::unique_ptr<DSoundVoice> voice(new (std::nothrow) DSoundVoice);
  if (voice == nullptr) return nullptr;
  voice->device = device;
  voice->capsFlags = flags | DSBCAPS_LOCSOFTWARE;  // every buffer is mixed in software
  return voice;
}

// From now on the mixer plays `copy`, or the own bytes themselves when `copy` is null. What it
// played before is freed on return, after the lock is let go.
void HandToMixer(DSoundVoice* voice, std::unique_ptr<std::int16_t[]> copy) {
  const bool lend = copy == nullptr;
  DeviceSamples incoming(std::move(copy));
  {
    std::lock_guard<std::mutex> hold(voice->device->mixLock);
    voice->deviceSamples = lend ? voice->ownSamples.get() : incoming.get();
    voice->deviceCopy.swap(incoming);
  }
  voice->ownLent = lend;
}

// Before the caller may write own bytes that the mixer reads, the mixer gets a copy of them.
HRESULT TakeBackOwnBytes(DSoundVoice* voice) {
  if (!voice->ownLent) return DS_OK;
  const std::size_t count = voice->deviceFrames * kDeviceChannels;
  std::unique_ptr<std::int16_t[]> copy(new (std::nothrow) std::int16_t[count]);
  if (copy == nullptr) return DSERR_OUTOFMEMORY;
  std::copy(voice->ownSamples.get(), voice->ownSamples.get() + count, copy.get());
  HandToMixer(voice, std::move(copy));
  return DS_OK;
}

// Hands the finished voice to the caller once its interface object exists.
HRESULT Publish(std::unique_ptr<DSoundVoice> voice, IDirectSoundBuffer** out) {
  voice->iface = DSoundDevice::NewBufferInterface(voice.get());
  if (voice->iface == nullptr) return DSERR_OUTOFMEMORY;
  DSoundDeviceHold(voice->device);
  *out = voice.release()->iface;
  return DS_OK;
}

void DestroyVoice(DSoundVoice* voice) {
  DSoundDevice* device = voice->device;
  {
    std::lock_guard<std::mutex> hold(device->mixLock);
    if (voice->playing) DSoundSetPlaying(voice, false);
  }
  if (voice->primary) {
    device->primary = nullptr;
  } else {
    DSoundCountBuffers(-1);
  }
  DSoundDevice::DeleteBufferInterface(voice->iface);
  delete voice;
  DSoundDeviceDrop(device);
}

}  // namespace

IDirectSoundBuffer* DSoundDevice::NewBufferInterface(DSoundVoice* voice) {
  IDirectSoundBuffer* iface = new (std::nothrow) IDirectSoundBuffer;
  if (iface != nullptr) iface->voice_ = voice;
  return iface;
}

void DSoundDevice::DeleteBufferInterface(IDirectSoundBuffer* iface) { delete iface; }

// The primary buffer is one per device: asking again hands out another reference to it.
HRESULT DSoundCreatePrimary(DSoundDevice* device, const DSBUFFERDESC& desc, IDirectSoundBuffer** out) {
  if (desc.dwBufferBytes != 0 || desc.lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
  HRESULT injected;
  if (DSoundTakeFailure(DSoundCall::kCreatePrimaryBuffer, &injected)) return injected;
  if (device->primary != nullptr) {
    ++device->primary->refs;
    *out = device->primary->iface;
    return DS_OK;
  }
  std::unique_ptr<DSoundVoice> voice = NewVoice(device, desc.dwFlags);
  if (voice == nullptr) return DSERR_OUTOFMEMORY;
  voice->primary = true;
  voice->sizeBytes = kMixChunkFrames * kDeviceFrameBytes;
  DSoundVoice* primary = voice.get();
  const HRESULT published = Publish(std::move(voice), out);
  if (SUCCEEDED(published)) device->primary = primary;
  return published;
}

HRESULT DSoundCreateSecondary(DSoundDevice* device, const DSBUFFERDESC& desc, IDirectSoundBuffer** out) {
  if (desc.lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
  const HRESULT formatChecked = DSoundCheckPcmFormat(*desc.lpwfxFormat);
  if (FAILED(formatChecked)) return formatChecked;
  if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  HRESULT injected;
  if (DSoundTakeFailure(DSoundCall::kCreateSoundBuffer, &injected)) return injected;

  std::unique_ptr<DSoundVoice> voice = NewVoice(device, desc.dwFlags);
  if (voice == nullptr) return DSERR_OUTOFMEMORY;
  voice->format = *desc.lpwfxFormat;
  voice->format.cbSize = 0;
  voice->sizeBytes = RoundUpToBlock(desc.dwBufferBytes, voice->format.nBlockAlign);
  voice->ownFrames = voice->sizeBytes / voice->format.nBlockAlign;
  voice->deviceFrames = DSoundDeviceFramesFor(voice->ownFrames, voice->format.nSamplesPerSec);
  const HRESULT published = Publish(std::move(voice), out);
  if (SUCCEEDED(published)) DSoundCountBuffers(+1);
  return published;
}

HRESULT DSoundHaveOwnSamples(DSoundVoice* voice) {
  if (voice->ownSamples != nullptr) return DS_OK;
  auto* samples = static_cast<std::int16_t*>(std::calloc((voice->sizeBytes + 1) / 2, sizeof(std::int16_t)));
  if (samples == nullptr) return DSERR_OUTOFMEMORY;
  voice->ownSamples.reset(samples, FreeOwnSamples());
  return DS_OK;
}

// The mixer of the duplicate reads what the original's reads, so a sound shared by many
// buffers is held and converted once.
HRESULT DSoundDuplicateSecondary(DSoundVoice& original, IDirectSoundBuffer** out) {
  const HRESULT had = DSoundHaveOwnSamples(&original);
  if (FAILED(had)) return had;
  std::unique_ptr<DSoundVoice> voice = NewVoice(original.device, original.capsFlags);
  if (voice == nullptr) return DSERR_OUTOFMEMORY;
  voice->format = original.format;
  voice->sizeBytes = original.sizeBytes;
  voice->ownSamples = original.ownSamples;
  voice->ownFrames = original.ownFrames;
  voice->deviceFrames = original.deviceFrames;
  voice->ownLent = original.ownLent;
  voice->deviceSamples = original.deviceSamples;
  voice->deviceCopy = original.deviceCopy;
  voice->gain = original.gain;
  const HRESULT published = Publish(std::move(voice), out);
  if (SUCCEEDED(published)) DSoundCountBuffers(+1);
  return published;
}

HRESULT IDirectSoundBuffer::GetCaps(DSBCAPS* caps) {
  if (caps == nullptr || caps->dwSize != kDsBufferCapsBytes) return DSERR_INVALIDPARAM;
  HRESULT injected;
  if (DSoundTakeFailure(DSoundCall::kGetCaps, &injected)) return injected;
  caps->dwFlags = voice_->capsFlags;
  caps->dwBufferBytes = voice_->sizeBytes;
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

// The locked bytes are the buffer's own; a range past the end wraps to its start, into the
// second block (or is cut at the end when the caller gives no second block).
HRESULT IDirectSoundBuffer::Lock(DWORD offsetBytes, DWORD bytes, LPVOID* block1, DWORD* block1Bytes,
                                 LPVOID* block2, DWORD* block2Bytes, DWORD flags) {
  DSoundVoice* voice = voice_;
  if (voice->primary) return DSERR_PRIOLEVELNEEDED;
  if (block1 == nullptr || block1Bytes == nullptr) return DSERR_INVALIDPARAM;
  if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
    offsetBytes = 0;
    bytes = voice->sizeBytes;
  }
  if (offsetBytes >= voice->sizeBytes || bytes == 0 || bytes > voice->sizeBytes) return DSERR_INVALIDPARAM;
  if (voice->SharesSamples()) return DSERR_INVALIDCALL;
  HRESULT injected;
  if (DSoundTakeFailure(DSoundCall::kLock, &injected)) return injected;
  const HRESULT takenBack = TakeBackOwnBytes(voice);
  if (FAILED(takenBack)) return takenBack;
  const HRESULT had = DSoundHaveOwnSamples(voice);
  if (FAILED(had)) return had;
  voice->madeCopy.reset();

  const DWORD firstBytes = std::min(bytes, voice->sizeBytes - offsetBytes);
  const bool wraps = firstBytes < bytes && block2 != nullptr;
  *block1 = voice->OwnBytes() + offsetBytes;
  *block1Bytes = firstBytes;
  if (block2 != nullptr) *block2 = wraps ? voice->OwnBytes() : nullptr;
  if (block2Bytes != nullptr) *block2Bytes = wraps ? bytes - firstBytes : 0;
  return DS_OK;
}

// Hands over the whole buffer again, whatever part was written: Unlock follows one Lock of the
// whole buffer per sound, and a resampler needs the neighbours of a changed range anyway.
HRESULT IDirectSoundBuffer::Unlock(LPVOID block1, DWORD block1Bytes, LPVOID block2, DWORD block2Bytes) {
  DSoundVoice* voice = voice_;
  if (voice->primary) return DSERR_PRIOLEVELNEEDED;
  if (!InBuffer(*voice, block1, block1Bytes)) return DSERR_INVALIDPARAM;
  if (block2 != nullptr && !InBuffer(*voice, block2, block2Bytes)) return DSERR_INVALIDPARAM;
  HRESULT injected;
  if (DSoundTakeFailure(DSoundCall::kUnlock, &injected)) return injected;

  if (DSoundIsDeviceFormat(voice->format)) {
    HandToMixer(voice, nullptr);
    return DS_OK;
  }
  if (voice->madeCopy != nullptr) {
    HandToMixer(voice, std::move(voice->madeCopy));
    return DS_OK;
  }
  std::unique_ptr<std::int16_t[]> converted;
  const HRESULT result = DSoundConvertToDevice(*voice, &converted);
  if (FAILED(result)) return result;
  HandToMixer(voice, std::move(converted));
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  DSoundVoice* voice = voice_;
  if (reserved != 0) return DSERR_INVALIDPARAM;
  if (priority != 0) return DSERR_INVALIDCALL;  // only buffers placed at play time take a priority
  if (voice->primary) return DS_OK;
  std::lock_guard<std::mutex> hold(voice->device->mixLock);
  voice->looping = (flags & DSBPLAY_LOOPING) != 0;
  DSoundClearSchedule(voice);
  if (!voice->playing) DSoundSetPlaying(voice, true);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
  DSoundVoice* voice = voice_;
  if (voice->primary) return DS_OK;
  std::lock_guard<std::mutex> hold(voice->device->mixLock);
  DSoundClearSchedule(voice);
  if (voice->playing) DSoundSetPlaying(voice, false);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(DWORD* status) {
  DSoundVoice* voice = voice_;
  if (status == nullptr) return DSERR_INVALIDPARAM;
  if (voice->primary) {
    *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
    return DS_OK;
  }
  std::lock_guard<std::mutex> hold(voice->device->mixLock);
  *status = 0;
  if (voice->playing) *status = voice->looping ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : DSBSTATUS_PLAYING;
  return DS_OK;
}

// The write position runs one mix pass ahead of the play position while the buffer plays.
HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* playBytes, DWORD* writeBytes) {
  DSoundVoice* voice = voice_;
  if (voice->primary) return DSERR_UNSUPPORTED;
  std::size_t position;
  bool playing;
  {
    std::lock_guard<std::mutex> hold(voice->device->mixLock);
    position = voice->positionFrames;
    playing = voice->playing;
  }
  if (playBytes != nullptr) *playBytes = OwnBytesAt(*voice, position);
  if (writeBytes != nullptr) {
    const std::size_t ahead = playing ? (position + kMixChunkFrames) % voice->deviceFrames : position;
    *writeBytes = OwnBytesAt(*voice, ahead);
  }
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD playBytes) {
  DSoundVoice* voice = voice_;
  if (voice->primary) return DSERR_INVALIDCALL;
  if (playBytes >= voice->sizeBytes) return DSERR_INVALIDPARAM;
  const std::size_t frame = DeviceFrameAt(*voice, playBytes);
  std::lock_guard<std::mutex> hold(voice->device->mixLock);
  voice->positionFrames = frame;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(LONG hundredthsDb) {
  DSoundVoice* voice = voice_;
  if ((voice->capsFlags & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
  if (hundredthsDb > DSBVOLUME_MAX || hundredthsDb < DSBVOLUME_MIN) return DSERR_INVALIDPARAM;
  if (voice->primary) return DSERR_UNSUPPORTED;  // a master volume is not provided
  const float gain = GainFor(hundredthsDb);
  std::lock_guard<std::mutex> hold(voice->device->mixLock);
  voice->gain = gain;
  return DS_OK;
}

// The output format stays 44,100 Hz, 16-bit, stereo: SDL converts for the sound card.
HRESULT IDirectSoundBuffer::SetFormat(const WAVEFORMATEX* format) {
  DSoundVoice* voice = voice_;
  if (!voice->primary) return DSERR_INVALIDCALL;
  if (format == nullptr) return DSERR_INVALIDPARAM;
  if (voice->device->cooperativeLevel < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  const HRESULT formatChecked = DSoundCheckPcmFormat(*format);
  if (FAILED(formatChecked)) return formatChecked;
  HRESULT injected;
  if (DSoundTakeFailure(DSoundCall::kSetFormat, &injected)) return injected;
  return DS_OK;
}

// The bytes replaced may be lent to the mixer, which gets a copy of them first, as at Lock.
HRESULT DSoundBufferTakeBytes(IDirectSoundBuffer* buffer, void* block, DWORD blockBytes, void* deviceCopy) {
  if (buffer == nullptr || block == nullptr) return DSERR_INVALIDPARAM;
  DSoundVoice* voice = buffer->voice_;
  if (voice->primary || blockBytes != voice->sizeBytes) return DSERR_INVALIDPARAM;
  if (deviceCopy != nullptr && DSoundIsDeviceFormat(voice->format)) return DSERR_INVALIDPARAM;
  if (voice->SharesSamples()) return DSERR_INVALIDCALL;
  const HRESULT takenBack = TakeBackOwnBytes(voice);
  if (FAILED(takenBack)) return takenBack;
  voice->ownSamples.reset(static_cast<std::int16_t*>(block), FreeOwnSamples());
  voice->madeCopy.reset(static_cast<std::int16_t*>(deviceCopy));
  return DS_OK;
}

// Buffers live in ordinary memory and are never lost.
HRESULT IDirectSoundBuffer::Restore() { return DS_OK; }

ULONG IDirectSoundBuffer::AddRef() { return ++voice_->refs; }

ULONG IDirectSoundBuffer::Release() {
  DSoundVoice* voice = voice_;
  if (--voice->refs > 0) return voice->refs;
  DestroyVoice(voice);  // frees this object
  return 0;
}
