// CDDraw's image slots: one CDIB per object id, loaded from the chart's image files, or the
// picture of a movie the slot holds.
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
  if (IsMovieFileName(path)) {
    CMovie* movie = new (std::nothrow) CMovie;
    if (movie != nullptr) movie->Open(path);
    return PlaceMovie(path, slot, movie);
  }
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

int CDDraw::PlaceMovie(const char* path, int slot, CMovie* movie) {
  if (!IsSlot(slot)) {
    delete movie;
    return 1;
  }
  FreeImage(slot);
  if (movie == nullptr) return 1;
  if (movie->Frame()->pData == nullptr) {
    LogLoadError(path, movie->nLoadError);
    delete movie;
    return 1;
  }
  pMovie[slot] = movie;
  pImage[slot] = movie->Frame();
  return 0;
}

int CDDraw::FreeImage(int slot) {
  if (!IsSlot(slot)) return 0;
  if (pMovie[slot] != nullptr) {
    delete pMovie[slot];  // with its picture
  } else {
    delete pImage[slot];
  }
  pMovie[slot] = nullptr;
  pImage[slot] = nullptr;
  return 0;
}

CMovie* CDDraw::MovieOfImage(const CDIB* image) const {
  if (image == nullptr) return nullptr;
  for (CMovie* movie : pMovie) {
    if (movie != nullptr && movie->Frame() == image) return movie;
  }
  return nullptr;
}

CDIB* CDDraw::ImageInSlot(int slot) const { return IsSlot(slot) ? pImage[slot] : nullptr; }

int CDDraw::DrawImageSlotRect(int slot, const RECT* dst, const RECT* src, int part) {
  return DrawImageRect(ImageInSlot(slot), dst, src, part);
}
