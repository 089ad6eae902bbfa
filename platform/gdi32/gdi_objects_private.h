// Private to platform/gdi32: what the DC and object handles point at, and the pixels a DC
// draws into.
//
// Every live handle is recorded, so an entry point can refuse a stale or foreign handle
// instead of following it. The records outlive static destruction on purpose: a bitmap still
// held at exit stays reachable rather than dangling. Not thread-safe: the system draws from
// one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi32/gdi32.h"

// Pixels 0x00RRGGBB, `pitchPixels` apart from one row to the next, top row first.
struct PixelView {
  std::uint32_t* pixels = nullptr;
  int width = 0;   // pixels
  int height = 0;  // rows
  std::size_t pitchPixels = 0;

  bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
  std::uint32_t* Row(std::int64_t y) const { return pixels + static_cast<std::size_t>(y) * pitchPixels; }
};

enum class GdiObjectKind { kBitmap, kBrush };

struct HGDIOBJ__ {
  GdiObjectKind kind;
  bool stock;               // never deleted; may be selected into any number of DCs
  HDC__* selectedInto;      // the memory DC holding this bitmap; null when free (or stock)
  int width;                // bitmap pixels
  int height;               // bitmap rows
  std::vector<std::uint32_t> pixels;  // bitmap rows top-down, 0x00RRGGBB, no padding
};

enum class DcKind {
  kScreen,  // a reference for compatible DCs; has no pixels of its own
  kMemory,  // draws into its selected bitmap
  kPixels,  // draws into caller-owned pixels
};

struct HDC__ {
  DcKind kind;
  HGDIOBJ__* bitmap;  // kMemory: the selected bitmap (the stock one at first)
  PixelView target;   // kPixels: the caller's pixels
  // Source column of each destination column, for StretchDIBits. A pixel DC has room for its
  // whole width from the start, so drawing into it allocates nothing.
  std::vector<std::int64_t> sourceColumns;
};

// The pixels a DC draws into; empty for the screen DC.
PixelView GdiTargetOf(const HDC__* dc);

bool GdiIsLiveDC(HDC dc);
bool GdiIsLiveObject(HGDIOBJ object);

// Records a new bitmap of width × height black pixels; null when the size is not positive.
HBITMAP GdiNewBitmap(int width, int height);
