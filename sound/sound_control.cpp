// Starting, stopping, pausing and resuming one sound. A sound is one voice: Play restarts it.
// None of these writes to the debug log; callers ignore their results.
#include "sound/sound_buffer.h"

int CDSBuffer::Play() {
  if (pDSB == nullptr) return 1;
  if (IsPlaying() && Stop() != 0) return 1;
  if (FAILED(pDSB->SetCurrentPosition(0))) return 1;
  if (FAILED(pDSB->Play(0, 0, 0))) return 1;
  return 0;
}

// The restart is the device's: a sound still playing plays on until the sample of nTick.
int CDSBuffer::PlayAt(DWORD nTick) {
  if (pDSB == nullptr) return 1;
  return FAILED(DSoundBufferPlayAt(pDSB, 0, nTick, TRUE)) ? 1 : 0;
}

int CDSBuffer::Stop() {
  if (pDSB == nullptr) return 1;
  return pDSB->Stop() == DS_OK ? 0 : 1;
}

int CDSBuffer::IsPlaying() {
  if (pDSB == nullptr) return 0;
  DWORD status = 0;
  if (FAILED(pDSB->GetStatus(&status))) return 0;
  return (status & DSBSTATUS_PLAYING) != 0 ? 1 : 0;
}

int CDSBuffer::Pause(DWORD nTick) {
  bWasPlaying = IsPlaying();
  if (pDSB == nullptr) return 1;
  return DSoundBufferStopAt(pDSB, nTick) == DS_OK ? 0 : 1;
}

// Plays on from where Pause stopped the sound, at full volume.
void CDSBuffer::Resume(DWORD nTick) {
  if (bWasPlaying && pDSB != nullptr && SUCCEEDED(pDSB->SetVolume(DSBVOLUME_MAX))) {
    DSoundBufferPlayAt(pDSB, 0, nTick, FALSE);
  }
  bWasPlaying = 0;
}

void CDSBuffer::ClearPause() { bWasPlaying = 0; }
