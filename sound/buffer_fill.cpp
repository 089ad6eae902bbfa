#include "sound/buffer_fill.h"

#include <algorithm>
#include <cstring>

#include "sound/debug_log.h"
#include "sound/decode_ahead.h"

// Ahead of the load (decode_ahead.h) the buffer is only sized, as CreateDSB would size it.
bool BufferFill::Create() {
  if (IsDecodingAhead(s_)) {
    s_.nBufferBytes = SoundBufferLength(s_.wfxPcm, s_.nPcmBytes);
    if (s_.nBufferBytes != 0) return true;
  } else if (s_.CreateDSB(s_.nPcmBytes) == 0) {
    return true;
  }
  DebugLog("%s DSBCreateError\n", loader_);
  return false;
}

bool BufferFill::Lock() {
  if (IsDecodingAhead(s_)) {
    block1Bytes_ = s_.nBufferBytes;
    return true;
  }
  if (LockWholeBuffer(s_.pDSB, s_.nBufferBytes, &block1_, &block1Bytes_, &block2_, &block2Bytes_) == DS_OK) return true;
  DebugLog("%s LockError\n", loader_);
  return false;
}

// Taken over, the PCM costs no copy and the buffer's fresh memory is never touched: with many
// large sounds, a first write of fresh memory costs far more than the copy itself.
void BufferFill::FillFrom(HeapBlock pcm, DWORD validBytes) {
  const DWORD valid = std::min(validBytes, block1Bytes_);
  if (ResizeHeapBlock(pcm, block1Bytes_)) {
    FillSilence(s_.wfxPcm, pcm.get() + valid, block1Bytes_ - valid);
    if (DSoundBufferTakeBytes(s_.pDSB, pcm.get(), block1Bytes_) == DS_OK) {
      block1_ = pcm.release();
      return;
    }
  }
  std::memcpy(block1_, pcm.get(), valid);
  FillSilence(s_.wfxPcm, block() + valid, block1Bytes_ - valid);
}

bool BufferFill::Unlock(bool logResult) {
  const HRESULT result = s_.pDSB->Unlock(block1_, block1Bytes_, block2_, block2Bytes_);
  if (result == DS_OK) return true;
  if (logResult) LogDSResult(result);
  DebugLog("%s UnlockError\n", loader_);
  return false;
}
