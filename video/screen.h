// CDDraw: the screen, its part surfaces and its image slots, one per object id.
// (The screen itself arrives with the video subsystem; this is the shape the chart uses.)
#pragma once

#include "common/object_id.h"
#include "video/dib.h"

class CDDraw {
 public:
  CDDraw();
  ~CDDraw();
  CDDraw(const CDDraw&) = delete;
  CDDraw& operator=(const CDDraw&) = delete;

  int LoadBmp(const char* path, int slot);
  int FreeImage(int slot);

  CDIB* pImage[kObjectIdCount];  // image slots; each null or owning one CDIB
};
