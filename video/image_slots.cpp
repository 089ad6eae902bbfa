// CDDraw's image slots: one CDIB per object id, loaded from the chart's BMP files.
#include <new>

#include "sound/debug_log.h"
#include "video/screen.h"

namespace {
bool IsSlot(int slot) { return slot >= 0 && slot < kObjectIdCount; }

// One line for an image that is not shown: a chart author's only sign of a missing file.
void LogLoadError(const char* path, DibLoadError error) {
  if (error == kDibNotFound) DebugLog("CDDraw::LoadBmp %s Open Error\n", path);
  if (error == kDibRefused) DebugLog("CDDraw::LoadBmp %s FormatError\n", path);
}

}  // namespace

int CDDraw::LoadBmp(const char* path, int slot) {
  if (!IsSlot(slot)) return 1;
  FreeImage(slot);
  pImage[slot] = new (std::nothrow) CDIB;
  if (pImage[slot] == nullptr) return 1;
  if (pImage[slot]->LoadFile(path) == 0) return 0;
  LogLoadError(path, pImage[slot]->nLoadError);
  FreeImage(slot);
  return 1;
}

int CDDraw::FreeImage(int slot) {
  if (!IsSlot(slot)) return 0;
  delete pImage[slot];
  pImage[slot] = nullptr;
  return 0;
}

CDIB* CDDraw::ImageInSlot(int slot) const { return IsSlot(slot) ? pImage[slot] : nullptr; }

int CDDraw::DrawImageSlotRect(int slot, const RECT* dst, const RECT* src, int part) {
  return DrawImageRect(ImageInSlot(slot), dst, src, part);
}
