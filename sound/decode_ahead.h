// A sound file's whole load, made on a worker thread ahead of the loading thread, which then
// only adopts it.
//
// The worker runs the very loaders on a CDSBuffer of its own, without a device: the buffer
// steps (BufferFill) size the buffer and fill a block of the C heap instead of a sound buffer,
// and its Unlock makes the mixer's device-format copy of that block (DSoundMakeDeviceCopy).
// The log lines are recorded. Only a load that succeeded on a file whose snapshot was settled
// before it and the same after it is kept (FileSnapshot): the bytes are then those of the
// file as it is, and a load on the loading thread would have made the same of them.
//
// Adopting it, the loading thread writes the recorded lines and makes the buffer as the loader
// would (CreateDSB, with its lines on failure), which takes the block and its device copy as
// they are: no byte of the sound is read, copied or first written on the loading thread. A
// load that failed, or a file that changed or was too fresh, is left to the loading thread,
// which loads it as always.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/kernel32/file_names.h"
#include "platform/windows_types.h"
#include "sound/buffer_access.h"
#include "sound/sound_buffer.h"

struct FreeDeviceCopy {
  void operator()(void* copy) const { DSoundFreeDeviceCopy(copy); }
};
using DeviceCopy = std::unique_ptr<void, FreeDeviceCopy>;

struct DecodedAhead {
  bool bRecording = false;  // set on the worker while it runs the loaders
  bool bCreated = false;    // the worker's load came as far as making its buffer
  bool bLoaded = false;     // the worker's load is kept, for the loading thread to adopt

  // What a load leaves in the slot. The block is the buffer's bytes (nBufferBytes), silence
  // after the sound; the device copy is null for a sound in the device format.
  std::string fileName;
  std::int32_t nKind = kSoundKindNone;
  WAVEFORMATEX wfxPcm = {};
  DWORD nSrcBytes = 0;
  DWORD nPcmBytes = 0;
  HeapBlock block;
  DWORD blockBytes = 0;
  DeviceCopy deviceCopy;
  std::vector<std::string> logged;
  FileIdentity file;  // the file as it was loaded
};

// True while the loaders run on a worker: no sound buffer is made or locked.
inline bool IsDecodingAhead(const CDSBuffer& sound) { return sound.pAhead != nullptr && sound.pAhead->bRecording; }

// The worker's run: `name` loaded into `ahead`, which keeps it (bLoaded) or nothing.
void LoadAhead(const std::string& name, DecodedAhead& ahead);

// The slot `sound` (Term first) as its own load would leave it, from a load kept ahead; the
// load's result (0 or 1).
int AdoptLoadedAhead(CDSBuffer& sound, DecodedAhead& ahead);
