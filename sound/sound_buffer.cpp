#include "sound/sound_buffer.h"

#include <cstring>

CDSBuffer::CDSBuffer(IDirectSound* device) : szFileName{}, pDS(device) {}

CDSBuffer::~CDSBuffer() { Term(); }

void CDSBuffer::SetFileName(const char* path) {
  std::strncpy(szFileName, path, kSoundFileNameBytes - 1);
  szFileName[kSoundFileNameBytes - 1] = '\0';
}

int CDSBuffer::Load() { return 1; }

int CDSBuffer::Term() { return 0; }
