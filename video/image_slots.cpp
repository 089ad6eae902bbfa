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
  CDIB* image = new (std::nothrow) CDIB;
  if (image != nullptr) image->LoadFile(path);
  return PlaceImage(path, slot, image);
}

int CDDraw::PlaceImage(const char* path, int slot, CDIB* image) {
  if (!IsSlot(slot)) {
    delete image;
    return 1;
  }
  FreeImage(slot);
  if (image == nullptr) return 1;
  if (image->pData != nullptr) {
    pImage[slot] = image;
    return 0;
  }
  LogLoadError(path, image->nLoadError);
  delete image;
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
