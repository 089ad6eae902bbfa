// CDSound: the system's one sound device. It opens the default device for the main window at
// priority level, sets the output to 44,100 Hz, 16 bits, stereo, keeps a silent buffer playing
// in a loop from Init to Term so that the device always has a playing buffer, and owns the
// sound slots of the chart, one per object id.
//
// Ownership: pDS, pPrimary and pSilent hold one reference each; every non-null slot owns one
// heap CDSBuffer; the cache of decoded sounds, which the slots' loads fill and share, outlives a
// chart's release of its slots. Term releases in this order: silent buffer, sounds, the cache,
// primary buffer, device.
// DirectSound calls count as failed only when their result is negative. Used from one thread.
#pragma once

#include "common/object_id.h"
#include "platform/dsound/dsound.h"
#include "sound/decoded_sound_cache.h"
#include "sound/sound_buffer.h"

class CDSound {
 public:
  CDSound();
  ~CDSound();  // Term
  CDSound(const CDSound&) = delete;
  CDSound& operator=(const CDSound&) = delete;

  // 0 when ready, else the failing step: 1 device, 2 cooperative level, 3 primary buffer,
  // 4 primary format, 5 creating the silent buffer, 6 starting it. Earlier steps are not undone.
  int Init(HWND window);
  int CreateSilentBuffer(int nSeconds);
  int PlaySilentBuffer();
  int StopSilentBuffer();
  int Compact();
  int Term();  // always 0

  HWND hWnd;
  IDirectSound* pDS;
  IDirectSoundBuffer* pPrimary;
  IDirectSoundBuffer* pSilent;
  IDirectSoundBuffer* pSilentNew;  // receives the silent buffer from creation; not a reference of its own
  WAVEFORMATEX wfxPrimary;         // 44,100 Hz, 16-bit, stereo PCM
  CDSBuffer* pBuffer[kObjectIdCount];  // sound slots; each null or owning one heap CDSBuffer
  DecodedSoundCache decodedSounds;     // entries hold a reference each; kept over reloads
};
