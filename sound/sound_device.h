// CDSound: the sound device and its sound slots, one per object id.
// (The device itself arrives with the sound subsystem; this is the shape the chart uses.)
#pragma once

#include "common/object_id.h"
#include "platform/dsound/dsound.h"
#include "sound/sound_buffer.h"

class CDSound {
 public:
  CDSound();
  ~CDSound();
  CDSound(const CDSound&) = delete;
  CDSound& operator=(const CDSound&) = delete;

  int Term();

  IDirectSound* pDS;
  CDSBuffer* pBuffer[kObjectIdCount];  // sound slots; each null or owning one heap CDSBuffer
};
