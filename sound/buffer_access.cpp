#include "sound/buffer_access.h"

#include <cstring>

namespace {
constexpr int kSilence8Bit = 0x80;
}  // namespace

void FillSilence(const WAVEFORMATEX& format, void* block, DWORD bytes) {
  if (bytes == 0) return;
  std::memset(block, format.wBitsPerSample == 8 ? kSilence8Bit : 0, bytes);
}

HRESULT LockWholeBuffer(IDirectSoundBuffer* buffer, DWORD bytes, LPVOID* block1, DWORD* block1Bytes,
                        LPVOID* block2, DWORD* block2Bytes) {
  HRESULT result = buffer->Lock(0, bytes, block1, block1Bytes, block2, block2Bytes, DSBLOCK_ENTIREBUFFER);
  if (result == DSERR_BUFFERLOST) {
    buffer->Restore();
    result = buffer->Lock(0, bytes, block1, block1Bytes, block2, block2Bytes, DSBLOCK_ENTIREBUFFER);
  }
  return result;
}
