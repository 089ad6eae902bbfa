// What the sound loaders (and, for silence, the device) share: silence, locking a whole
// buffer, and letting go of the heap blocks and C streams a load holds.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "platform/dsound/dsound.h"
#include "sound/sound_buffer.h"

// A block of the C heap (std::malloc), the kind a sound buffer can take as its bytes
// (BufferFill::FillFrom): the encoded data (pData) and decoded PCM.
struct FreeHeapBlock {
  void operator()(BYTE* block) const { std::free(block); }
};
using HeapBlock = std::unique_ptr<BYTE[], FreeHeapBlock>;

// realloc: false, with the block as it was, when memory runs out.
bool ResizeHeapBlock(HeapBlock& block, std::size_t bytes);

// Writes the silence of `format` over `bytes` bytes: 0x80 for 8-bit samples, else 0.
void FillSilence(const WAVEFORMATEX& format, void* block, DWORD bytes);

// Locks the whole buffer (DSBLOCK_ENTIREBUFFER); when the buffer was lost, restores it, with
// the restore's result ignored, and locks once more. The second block may be null.
HRESULT LockWholeBuffer(IDirectSoundBuffer* buffer, DWORD bytes, LPVOID* block1, DWORD* block1Bytes,
                        LPVOID* block2, DWORD* block2Bytes);

// Allocates nSrcBytes at pData (std::malloc, uninitialised) and sets nDataBytes to match; false,
// with pData null, when the heap has no room.
bool AllocateData(CDSBuffer& sound);

// Free pData or pSrcFormat, and null the field.
void FreeData(CDSBuffer& sound);
// pData as a block of its own, for a buffer to take; pData becomes null.
HeapBlock TakeData(CDSBuffer& sound);
void FreeSourceFormat(CDSBuffer& sound);

// Closes hFile as the C stream that the XA and other-format loaders open, and nulls it.
// Loaders close their own files: until they set nKind it may still name another kind.
void CloseStream(CDSBuffer& sound);
