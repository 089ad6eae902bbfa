#include "video/screen.h"

CDDraw::CDDraw() : pImage{} {}

CDDraw::~CDDraw() {
  for (int slot = 0; slot < kObjectIdCount; ++slot) FreeImage(slot);
}

int CDDraw::LoadBmp(const char*, int) { return 1; }

int CDDraw::FreeImage(int slot) {
  if (slot < 0 || slot >= kObjectIdCount) return 0;
  delete pImage[slot];
  pImage[slot] = nullptr;
  return 0;
}
