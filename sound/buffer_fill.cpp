#include "sound/buffer_fill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sound/debug_log.h"

bool BufferFill::Create() {
  if (IsDecodingAhead(s_)) {
    s_.nBufferBytes = SoundBufferLength(s_.wfxPcm, s_.nPcmBytes);
    if (s_.nBufferBytes != 0) {
      s_.pAhead->bCreated = true;
      return true;
    }
  } else if (s_.CreateDSB(s_.nPcmBytes) == 0) {
    return true;
  }
  DebugLog("%s DSBCreateError\n", loader_);
  return false;
}

bool BufferFill::Lock() {
  if (IsDecodingAhead(s_)) {
    aheadBlock_.reset(static_cast<BYTE*>(std::malloc(s_.nBufferBytes)));
    block1_ = aheadBlock_.get();
    block1Bytes_ = s_.nBufferBytes;
    if (block1_ != nullptr) return true;
  } else if (LockWholeBuffer(s_.pDSB, s_.nBufferBytes, &block1_, &block1Bytes_, &block2_, &block2Bytes_) == DS_OK) {
    return true;
  }
  DebugLog("%s LockError\n", loader_);
  return false;
}

// Taken over, the PCM costs no copy and the buffer's fresh memory is never touched: with many
// large sounds, a first write of fresh memory costs far more than the copy itself.
void BufferFill::FillFrom(HeapBlock pcm, DWORD validBytes) {
  const DWORD valid = std::min(validBytes, block1Bytes_);
  if (ResizeHeapBlock(pcm, block1Bytes_)) {
    FillSilence(s_.wfxPcm, pcm.get() + valid, block1Bytes_ - valid);
    if (IsDecodingAhead(s_)) {
      aheadBlock_ = std::move(pcm);
      block1_ = aheadBlock_.get();
      return;
    }
    if (DSoundBufferTakeBytes(s_.pDSB, pcm.get(), block1Bytes_) == DS_OK) {
      block1_ = pcm.release();
      return;
    }
  }
  std::memcpy(block1_, pcm.get(), valid);
  FillSilence(s_.wfxPcm, block() + valid, block1Bytes_ - valid);
}

// Ahead of the load, the mixer's copy is made here, as the buffer's Unlock would make it.
bool BufferFill::Unlock(bool logResult) {
  if (IsDecodingAhead(s_)) {
    void* copy = nullptr;
    if (DSoundMakeDeviceCopy(&s_.wfxPcm, block1_, block1Bytes_, &copy) == DS_OK) {
      s_.pAhead->block = std::move(aheadBlock_);
      s_.pAhead->blockBytes = block1Bytes_;
      s_.pAhead->deviceCopy.reset(copy);
      return true;
    }
  } else {
    const HRESULT result = s_.pDSB->Unlock(block1_, block1Bytes_, block2_, block2Bytes_);
    if (result == DS_OK) return true;
    if (logResult) LogDSResult(result);
  }
  DebugLog("%s UnlockError\n", loader_);
  return false;
}

bool BufferFill::Adopt(HeapBlock bytes, DWORD size, DeviceCopy copy, bool logResult) {
  if (size == s_.nBufferBytes && DSoundBufferTakeBytes(s_.pDSB, bytes.get(), size, copy.get()) == DS_OK) {
    block1_ = bytes.release();
    block1Bytes_ = size;
    static_cast<void>(copy.release());
    return Unlock(logResult);
  }
  if (!Lock()) return false;
  FillFrom(std::move(bytes), size);
  return Unlock(logResult);
}
