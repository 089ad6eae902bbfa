#include "sound/buffer_fill.h"

#include "sound/buffer_access.h"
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

bool BufferFill::Unlock(bool logResult) {
  const HRESULT result = s_.pDSB->Unlock(block1_, block1Bytes_, block2_, block2Bytes_);
  if (result == DS_OK) return true;
  if (logResult) LogDSResult(result);
  DebugLog("%s UnlockError\n", loader_);
  return false;
}
