// Controls of the DirectSound stand-in that Win32 does not have: where the mix goes, and
// failures that tests can ask for. System code never calls these; the program's start-up,
// tools and tests do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dsound/dsound.h"
#include "platform/windows_types.h"

enum class DSoundOutput {
  kDevice,   // an SDL2 audio device (SDL_AUDIODRIVER chooses: a sound card, "disk", "dummy")
  kOffline,  // no device: the caller pulls mixed frames with DSoundMixOffline
  // As kOffline, but timed starts and stops are scheduled as on a sound card (its own line from
  // the clock to frames, the card's delay, timed calls taken ahead), so that tests can follow the
  // live schedule on the virtual clock. The caller pulls a pass at each pass's time.
  kOfflineCard,
};

// Chooses the output of devices created from now on. The default is kDevice.
void DSoundSetOutput(DSoundOutput output);

// Mixes `frames` frames of output (44,100 Hz, 16-bit, stereo, interleaved) from the newest
// device created with kOffline or kOfflineCard and advances its voices; deterministic. Returns the frames
// written: 0 when there is no such device.
std::size_t DSoundMixOffline(std::int16_t* interleaved, std::size_t frames);

// Calls of the stand-in that tests can make fail.
enum class DSoundCall {
  kDirectSoundCreate,
  kSetCooperativeLevel,
  kCreatePrimaryBuffer,
  kSetFormat,
  kCreateSoundBuffer,  // secondary buffers
  kGetCaps,
  kLock,
  kUnlock,
};

// The next `times` calls of `call` return `result` (a failing HRESULT) and change nothing.
void DSoundFailNext(DSoundCall call, HRESULT result, int times = 1);

// Forgets every pending failure.
void DSoundClearFailures();

// A secondary buffer's own bytes, to read, also while duplicates share them (where Lock
// refuses); valid until the buffer is next written or released. DSERR_INVALIDPARAM for a null
// argument or the primary buffer.
HRESULT DSoundReadBufferBytes(IDirectSoundBuffer* buffer, const BYTE** bytes, DWORD* size);

// How many secondary buffers exist now, over all devices (tests check for leaks and Term order).
int DSoundLiveBufferCount();

// A sound card that goes away while open, as when a USB headset is pulled: every open SDL
// device is treated as removed (the mix goes on, unheard) and no device can be opened until
// DSoundSimulateDeviceReturned. Devices notice within the watch period of the SDL output.
void DSoundSimulateDeviceRemoved();
void DSoundSimulateDeviceReturned();

// Frames the device has mixed since it opened: where its next pass begins (the length of SDL's
// disk driver's file, for one).
std::uint64_t DSoundFramesMixed(IDirectSound* sound);
