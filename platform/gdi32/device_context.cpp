// Device contexts and GDI objects: the screen DC, memory DCs with their selected bitmap, DCs
// over caller-owned pixels, bitmaps, the stock objects, and the record of live handles.
#include <unordered_set>

#include "platform/gdi32/gdi_objects_private.h"

namespace {

// Created on first use and never destroyed (see gdi_objects_private.h).
std::unordered_set<const void*>& LiveHandles() {
  static auto* handles = new std::unordered_set<const void*>();
  return *handles;
}

HDC__& ScreenDC() {
  static HDC__ screen{DcKind::kScreen, nullptr, PixelView{}, {}};
  return screen;
}

// What a new memory DC holds before a bitmap is selected: one black pixel, as in Windows.
HGDIOBJ__& DefaultBitmap() {
  static HGDIOBJ__ bitmap{GdiObjectKind::kBitmap, true, nullptr, 1, 1, std::vector<std::uint32_t>(1, 0)};
  return bitmap;
}

HGDIOBJ__& BlackBrush() {
  static HGDIOBJ__ brush{GdiObjectKind::kBrush, true, nullptr, 0, 0, {}};
  return brush;
}

bool IsStock(const HGDIOBJ__* object) { return object == &DefaultBitmap() || object == &BlackBrush(); }

HDC Record(HDC__* dc) {
  LiveHandles().insert(dc);
  return dc;
}

void Forget(const void* handle) { LiveHandles().erase(handle); }

// Lets the bitmap selected into `dc` go, so it may be deleted or selected elsewhere.
void ReleaseSelection(HDC__* dc) {
  if (dc->bitmap != nullptr && !dc->bitmap->stock) dc->bitmap->selectedInto = nullptr;
  dc->bitmap = nullptr;
}

}  // namespace

bool GdiIsLiveDC(HDC dc) { return dc != nullptr && (dc == &ScreenDC() || LiveHandles().count(dc) != 0); }

bool GdiIsLiveObject(HGDIOBJ object) {
  return object != nullptr && (IsStock(object) || LiveHandles().count(object) != 0);
}

PixelView GdiTargetOf(const HDC__* dc) {
  switch (dc->kind) {
    case DcKind::kPixels:
      return dc->target;
    case DcKind::kMemory: {
      HGDIOBJ__* bitmap = dc->bitmap;
      return PixelView{bitmap->pixels.data(), bitmap->width, bitmap->height, static_cast<std::size_t>(bitmap->width)};
    }
    case DcKind::kScreen:
      break;
  }
  return PixelView{};
}

HBITMAP GdiNewBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  auto* bitmap = new HGDIOBJ__{GdiObjectKind::kBitmap, false, nullptr, width, height,
                               std::vector<std::uint32_t>(count, 0)};
  LiveHandles().insert(bitmap);
  return bitmap;
}

HDC GetDC(HWND window) {
  // Windows draw through the DirectDraw stand-in; only the screen's reference DC is here.
  if (window != nullptr) return nullptr;
  return &ScreenDC();
}

int ReleaseDC(HWND /*window*/, HDC dc) { return dc == &ScreenDC() ? 1 : 0; }

HDC CreateCompatibleDC(HDC dc) {
  if (dc != nullptr && !GdiIsLiveDC(dc)) return nullptr;
  return Record(new HDC__{DcKind::kMemory, &DefaultBitmap(), PixelView{}, {}});
}

HDC GdiCreatePixelDC(std::uint32_t* pixels, int width, int height, int pitchBytes) {
  constexpr int kPixelBytes = static_cast<int>(sizeof(std::uint32_t));
  if (pixels == nullptr || width <= 0 || height <= 0) return nullptr;
  if (pitchBytes % kPixelBytes != 0 || pitchBytes / kPixelBytes < width) return nullptr;
  const PixelView target{pixels, width, height, static_cast<std::size_t>(pitchBytes / kPixelBytes)};
  return Record(new HDC__{DcKind::kPixels, nullptr, target, std::vector<std::int64_t>(static_cast<std::size_t>(width))});
}

BOOL DeleteDC(HDC dc) {
  // The screen DC is given back with ReleaseDC, never deleted.
  if (!GdiIsLiveDC(dc) || dc == &ScreenDC()) return FALSE;
  ReleaseSelection(dc);
  Forget(dc);
  delete dc;
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!GdiIsLiveDC(dc) || !GdiIsLiveObject(object)) return nullptr;
  // Only memory DCs take bitmaps; nothing here paints with brushes, so none is selectable.
  if (dc->kind != DcKind::kMemory || object->kind != GdiObjectKind::kBitmap) return nullptr;
  if (object->selectedInto != nullptr && object->selectedInto != dc) return nullptr;
  HGDIOBJ previous = dc->bitmap;
  ReleaseSelection(dc);
  dc->bitmap = object;
  if (!object->stock) object->selectedInto = dc;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!GdiIsLiveObject(object)) return FALSE;
  if (object->stock) return TRUE;  // Windows ignores deleting a stock object
  if (object->selectedInto != nullptr) return FALSE;
  Forget(object);
  delete object;
  return TRUE;
}

HGDIOBJ GetStockObject(int which) { return which == BLACK_BRUSH ? &BlackBrush() : nullptr; }
