// The steps that every sound loader takes once it knows the PCM size: create the secondary
// buffer, lock it whole, fill it from PCM the loader already holds, and unlock it after the
// decode. The decode step silences what it does not write, so that no byte is written twice.
// Each failure logs one line that begins with the loader's name, as
// "CDSBuffer::LoadXA LockError\n".
//
// Ahead of the load, on a worker (decode_ahead.h), there is no sound buffer: the block is one
// of the C heap, which Unlock hands to the load made ahead with its device-format copy.
#pragma once

#include "platform/dsound/dsound.h"
#include "sound/buffer_access.h"
#include "sound/decode_ahead.h"
#include "sound/sound_buffer.h"

class BufferFill {
 public:
  // `loader` names the loader in the log lines ("CDSBuffer::LoadWav"); it must outlive the fill.
  BufferFill(CDSBuffer& sound, const char* loader) : s_(sound), loader_(loader) {}

  // CreateDSB for nPcmBytes; ahead of the load, the buffer's length only.
  bool Create();
  // Locks the whole buffer, restoring it once when it was lost. Ahead of the load, block() is
  // a heap block of the buffer's length, not yet written.
  bool Lock();
  // The locked block becomes the first validBytes of `pcm`, then silence. The buffer takes
  // `pcm` itself as its bytes, grown or cut to the block's length, and block() is then `pcm`;
  // only when it cannot is `pcm` copied.
  void FillFrom(HeapBlock pcm, DWORD validBytes);
  // Unlocks what Lock locked; `logResult` writes the result's name first.
  bool Unlock(bool logResult);
  // After Create, instead of the other steps: the buffer takes `bytes` (its length, filled
  // ahead) with their device copy as they are, and is unlocked; when it cannot take them, it
  // is locked and filled from them.
  bool Adopt(HeapBlock bytes, DWORD size, DeviceCopy copy, bool logResult);

  BYTE* block() const { return static_cast<BYTE*>(block1_); }
  DWORD blockBytes() const { return block1Bytes_; }

 private:
  CDSBuffer& s_;
  const char* loader_;
  LPVOID block1_ = nullptr, block2_ = nullptr;
  DWORD block1Bytes_ = 0, block2Bytes_ = 0;
  HeapBlock aheadBlock_;  // ahead of the load: block1_, until Unlock hands it on
};
