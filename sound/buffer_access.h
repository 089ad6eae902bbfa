// What the sound loaders and the device share when they write a buffer: silence, and locking
// a whole buffer.
#pragma once

#include "platform/dsound/dsound.h"

// Writes the silence of `format` over `bytes` bytes: 0x80 for 8-bit samples, else 0.
void FillSilence(const WAVEFORMATEX& format, void* block, DWORD bytes);

// Locks the whole buffer (DSBLOCK_ENTIREBUFFER); when the buffer was lost, restores it, with
// the restore's result ignored, and locks once more. The second block may be null.
HRESULT LockWholeBuffer(IDirectSoundBuffer* buffer, DWORD bytes, LPVOID* block1, DWORD* block1Bytes,
                        LPVOID* block2, DWORD* block2Bytes);
