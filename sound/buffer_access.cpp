/*
 * Gathers the buffer and heap work the sound loaders share. AllocateData gives pData a malloc
 * block, which leaves either through TakeData, as a HeapBlock the caller owns, or through
 * FreeData, which frees it at once. TakeData, FreeSourceFormat and CloseStream null the field they
 * empty, so a repeated call does nothing.
 */
#include "sound/buffer_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {
// 8-bit PCM is unsigned, so silence is its midpoint, not 0.
constexpr int kSilence8Bit = 0x80;
}  // namespace

void FillSilence(const WAVEFORMATEX& format, void* block, DWORD bytes) {
  // A null block must not reach memset, even for zero bytes.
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

bool ResizeHeapBlock(HeapBlock& block, std::size_t bytes) {
  void* resized = std::realloc(block.get(), bytes);
  if (resized == nullptr) return false;
  // realloc has already disposed of the old block, so the owner lets go of it without freeing it a
  // second time.
  static_cast<void>(block.release());
  block.reset(static_cast<BYTE*>(resized));
  return true;
}

// At least one byte, so that an empty data chunk is a block too.
bool AllocateData(CDSBuffer& sound) {
  sound.pData = static_cast<BYTE*>(std::malloc(std::max<DWORD>(sound.nSrcBytes, 1)));
  sound.nDataBytes = sound.pData != nullptr ? sound.nSrcBytes : 0;
  return sound.pData != nullptr;
}

void FreeData(CDSBuffer& sound) { TakeData(sound).reset(); }

HeapBlock TakeData(CDSBuffer& sound) { return HeapBlock(std::exchange(sound.pData, nullptr)); }

// The format copy is a byte block of the chunk's size, not a WAVEFORMATEX of its own.
void FreeSourceFormat(CDSBuffer& sound) {
  delete[] reinterpret_cast<BYTE*>(sound.pSrcFormat);
  sound.pSrcFormat = nullptr;
}

void CloseStream(CDSBuffer& sound) {
  if (sound.hFile == nullptr) return;
  std::fclose(static_cast<std::FILE*>(sound.hFile));
  sound.hFile = nullptr;
}
