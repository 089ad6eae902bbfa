// CDSBuffer: one sound of a chart, decoded whole into one sound buffer.
// (Loading and playback arrive with the sound subsystem; this is the shape the chart uses.)
#pragma once

#include "platform/dsound/dsound.h"

constexpr int kSoundFileNameBytes = 260;  // 259 characters and the terminating NUL

class CDSBuffer {
 public:
  explicit CDSBuffer(IDirectSound* device);
  ~CDSBuffer();
  CDSBuffer(const CDSBuffer&) = delete;
  CDSBuffer& operator=(const CDSBuffer&) = delete;

  void SetFileName(const char* path);
  int Load();
  int Term();

  char szFileName[kSoundFileNameBytes];
  IDirectSound* pDS;
};
