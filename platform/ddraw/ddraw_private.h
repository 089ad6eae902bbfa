// Private to the DirectDraw stand-in: the device and surface records behind the interfaces,
// the pixel loops and the failure switch.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/ddraw_control.h"

struct DDrawDevice {
  IDirectDraw7 iface;
  ULONG refs = 1;         // references to the interface
  int liveSurfaces = 0;   // surfaces made by this device that still exist
  bool cooperative = false;
  bool hasPrimary = false;

  static DDrawDevice* Create();  // null when the heap has no room
  // The device goes when neither its interface nor any of its surfaces is referenced.
  void ReleaseIfUnused();
};

struct DDrawSurface {
  IDirectDrawSurface7 iface;
  ULONG refs = 1;
  DDrawDevice* device = nullptr;
  bool primary = false;
  int width = 0;   // pixels; the screen's for the primary surface
  int height = 0;
  std::unique_ptr<std::uint32_t[]> pixels;  // width × height, row by row; null for the primary
  bool keyed = false;
  std::uint32_t key = 0;  // source colour key, a raw pixel value
  // While `uniform`, every pixel is `uniformValue`, so that copies from the surface become fills,
  // or nothing when keyed with that value. Only the blits and fills keep it up to date: it is
  // dropped while a device context is out, and for good once the pixels were handed out raw.
  bool uniform = false;
  std::uint32_t uniformValue = 0;
  bool rawPixelsOut = false;
  // The surface's device context, made with its pixels so that GetDC allocates nothing;
  // handed out by GetDC until ReleaseDC. Null for the primary surface.
  HDC dc = nullptr;
  bool dcHandedOut = false;

  // Null when the pixels cannot be allocated.
  static DDrawSurface* Create(DDrawDevice* device, bool primary, int width, int height);
  static DDrawSurface* Of(IDirectDrawSurface7* surface) { return surface->surface_; }
  RECT Bounds() const { return RECT{0, 0, width, height}; }
  int PitchBytes() const { return width * static_cast<int>(sizeof(std::uint32_t)); }
  // Whether only the blits and fills can write the pixels now.
  bool WritesTracked() const { return !primary && !dcHandedOut && !rawPixelsOut; }
};

// ---- Pixel loops (surface_pixels.cpp). Rectangles lie inside their surfaces; each keeps the
// target's `uniform` right. ----

void CopyPixels(DDrawSurface& target, int x, int y, const DDrawSurface& source, const RECT& rect);
// Leaves out source pixels equal to `key`.
void CopyPixelsKeyed(DDrawSurface& target, int x, int y, const DDrawSurface& source, const RECT& rect,
                     std::uint32_t key);
void FillPixels(DDrawSurface& target, const RECT& rect, std::uint32_t value);

// ---- Failures (control.cpp) ----

// True, with the result to return, when a test asked this call to fail now.
bool DDrawTakeFailure(DDrawCall call, HRESULT* result);
