// DirectSoundCreate and IDirectSound: opening the output, the cooperative level, creating
// buffers, and how long the device record lives.
//
// Releasing the last reference to the device closes its output at once. The record itself
// stays until its last buffer is released too, so buffers may be released before or after
// the device; a buffer that outlives its device still answers, but nothing mixes it.
#include <new>

#include "platform/dsound/dsound_private.h"

namespace {

bool IsNullGuid(const GUID& guid) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&guid);
  for (std::size_t i = 0; i < sizeof guid; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// The first backend that serves the output asked for and opens; DSERR_NODRIVER when none.
HRESULT OpenBackend(DSoundDevice* device) {
  const DSoundOutput output = DSoundCurrentOutput();
  HRESULT opened = DSERR_NODRIVER;
  for (const DSoundBackend* const* backend = kDSoundBackends; *backend != nullptr; ++backend) {
    if (!(*backend)->serves(output)) continue;
    device->backend = *backend;
    opened = device->backend->open(device);
    if (SUCCEEDED(opened)) return opened;
  }
  return opened;
}

}  // namespace

void DSoundDeviceHold(DSoundDevice* device) { ++device->holds; }

void DSoundDeviceDrop(DSoundDevice* device) {
  if (--device->holds == 0) delete device;
}

HRESULT DirectSoundCreate(const GUID* guid, IDirectSound** sound, void* outer) {
  if (sound == nullptr) return DSERR_INVALIDPARAM;
  *sound = nullptr;
  if (outer != nullptr) return DSERR_NOAGGREGATION;
  if (guid != nullptr && !IsNullGuid(*guid)) return DSERR_NODRIVER;  // only the default device exists
  HRESULT injected;
  if (DSoundTakeFailure(DSoundCall::kDirectSoundCreate, &injected)) return injected;

  DSoundDevice* device = new (std::nothrow) DSoundDevice;
  if (device == nullptr) return DSERR_OUTOFMEMORY;
  device->iface.device_ = device;
  const HRESULT opened = OpenBackend(device);
  if (FAILED(opened)) {
    delete device;
    return opened;
  }
  *sound = &device->iface;
  return DS_OK;
}

// Exclusive and write-primary levels are not provided.
HRESULT IDirectSound::SetCooperativeLevel(HWND window, DWORD level) {
  if (window == nullptr || (level != DSSCL_NORMAL && level != DSSCL_PRIORITY)) return DSERR_INVALIDPARAM;
  HRESULT injected;
  if (DSoundTakeFailure(DSoundCall::kSetCooperativeLevel, &injected)) return injected;
  device_->cooperativeLevel = level;
  return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) {
  if (buffer == nullptr) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer != nullptr) return DSERR_NOAGGREGATION;
  if (desc == nullptr || (desc->dwSize != kDsBufferDescBytes && desc->dwSize != kDsBufferDescBytesOld)) {
    return DSERR_INVALIDPARAM;
  }
  if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) return DSoundCreatePrimary(device_, *desc, buffer);
  return DSoundCreateSecondary(device_, *desc, buffer);
}

HRESULT IDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) {
  if (duplicate == nullptr) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  if (original == nullptr) return DSERR_INVALIDPARAM;
  DSoundVoice* voice = DSoundDevice::VoiceOf(original);
  if (voice->device != device_) return DSERR_INVALIDPARAM;
  if (voice->primary) return DSERR_INVALIDCALL;
  return DSoundDuplicateSecondary(*voice, duplicate);
}

// Every buffer lives in ordinary memory, so there is nothing to move; Windows still asks for
// the priority level.
HRESULT IDirectSound::Compact() {
  return device_->cooperativeLevel >= DSSCL_PRIORITY ? DS_OK : DSERR_PRIOLEVELNEEDED;
}

ULONG IDirectSound::AddRef() { return ++device_->refs; }

ULONG IDirectSound::Release() {
  DSoundDevice* device = device_;
  if (--device->refs > 0) return device->refs;
  device->backend->close(device);
  DSoundDeviceDrop(device);  // may free this object
  return 0;
}
