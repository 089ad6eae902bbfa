// Surfaces: description, colour key, the fast copy, the colour fill and device contexts.
#include <cstdint>
#include <new>

#include "platform/ddraw/ddraw_private.h"
#include "platform/user32/user32_control.h"

namespace {

// Implements surfaces over 32-bit pixels. An offscreen surface owns a pixel array and a device
// context made over that same memory; a primary has neither, and copies onto it go to the screen
// through UserScreenWrite. BltFast and Blt check flags, surfaces and rectangles before any pixel
// is touched, then pass the work to the pixel loops. Those loops share the uniform flag with
// Create and GetDC, which must stay truthful because copies and fills take shortcuts on it. Create
// and Release keep the device's counts in step.
constexpr DWORD kBltFastFlags = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_DESTCOLORKEY | DDBLTFAST_WAIT | DDBLTFAST_DONOTWAIT;
constexpr DWORD kBltFlags = DDBLT_COLORFILL | DDBLT_WAIT;

int g_liveSurfaces = 0;

// Right and bottom are exclusive: in bounds of 640 by 480, a right edge of 640 passes and 641
// fails. Empty and inverted rectangles are refused too, so the pixel loops get a width and height
// of at least one.
bool IsInside(const RECT& rect, const RECT& bounds) {
  return rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right &&
         rect.bottom <= bounds.bottom && rect.left < rect.right && rect.top < rect.bottom;
}

// The rectangle a copy of `size` covers at (x, y), or false when it reaches past `bounds`.
bool PlaceCopy(DWORD x, DWORD y, const RECT& size, const RECT& bounds, RECT* placed) {
  // Added in 64 bits because x and y are unsigned and unchecked: x = 0xFFFFFFFF with a width of 1
  // would wrap to 0 in 32 bits and pass, but here gives 4294967296 and is refused. Passing the
  // test also makes the casts to LONG below lossless.
  const std::int64_t right = static_cast<std::int64_t>(x) + (size.right - size.left);
  const std::int64_t bottom = static_cast<std::int64_t>(y) + (size.bottom - size.top);
  if (right > bounds.right || bottom > bounds.bottom) return false;
  *placed = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(right), static_cast<LONG>(bottom)};
  return true;
}

void DescribePixelFormat(DDPIXELFORMAT* format) {
  *format = DDPIXELFORMAT{};
  format->dwSize = sizeof(DDPIXELFORMAT);
  format->dwFlags = DDPF_RGB;
  format->dwRGBBitCount = 32;
  format->dwRBitMask = 0x00FF0000;
  format->dwGBitMask = 0x0000FF00;
  format->dwBBitMask = 0x000000FF;
}

// The copy itself, once every argument is known to be good.
void CopyOnto(DDrawSurface& target, const RECT& placed, const DDrawSurface& source, const RECT& rect, bool keyed) {
  // The primary has no pixel array, so this case must come first. It ignores `keyed`, which
  // BltFast has already refused for a primary target.
  if (target.primary) {
    // Index of the first pixel: with a source 100 wide, top 2 and left 10 give 210. The full
    // source pitch goes along so that each later row starts one source row further on, however
    // narrow the rectangle.
    const std::uint32_t* first = source.pixels.get() + static_cast<std::size_t>(rect.top) * source.width + rect.left;
    UserScreenWrite(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, first,
                    source.PitchBytes());
  } else if (keyed) {
    CopyPixelsKeyed(target, placed.left, placed.top, source, rect, source.key);
  } else {
    CopyPixels(target, placed.left, placed.top, source, rect);
  }
}

}  // namespace

DDrawSurface* DDrawSurface::Create(DDrawDevice* device, bool primary, int width, int height) {
  DDrawSurface* surface = new (std::nothrow) DDrawSurface;
  if (surface == nullptr) return nullptr;
  surface->iface.surface_ = surface;
  surface->device = device;
  surface->primary = primary;
  surface->width = width;
  surface->height = height;
  if (!primary) {
    // The trailing parentheses zero the array, which the uniform flag set next relies on.
    surface->pixels.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(width) * height]());
    surface->uniform = true;  // all zero
    if (surface->pixels != nullptr) {
      surface->dc = GdiCreatePixelDC(surface->pixels.get(), width, height, surface->PitchBytes());
    }
    // Catches a failed pixel allocation as well, since no context is made without pixels. The
    // counts are raised only further down, so there is nothing to undo but the surface itself.
    if (surface->dc == nullptr) {
      delete surface;
      return nullptr;
    }
  }
  ++device->liveSurfaces;
  if (primary) device->hasPrimary = true;
  ++g_liveSurfaces;
  return surface;
}

int DDrawLiveSurfaceCount() { return g_liveSurfaces; }

HRESULT IDirectDrawSurface7::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  HRESULT failure;
  if (DDrawTakeFailure(DDrawCall::kGetSurfaceDesc, &failure)) return failure;
  const DDrawSurface& s = *surface_;
  *desc = DDSURFACEDESC2{};
  desc->dwSize = sizeof(DDSURFACEDESC2);
  // The key fields are filled in either way; DDSD_CKSRCBLT tells a real key of 0 from no key.
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | (s.keyed ? DDSD_CKSRCBLT : 0);
  desc->dwWidth = static_cast<DWORD>(s.width);
  desc->dwHeight = static_cast<DWORD>(s.height);
  desc->lPitch = s.PitchBytes();
  desc->ddckCKSrcBlt = DDCOLORKEY{s.key, s.key};
  DescribePixelFormat(&desc->ddpfPixelFormat);
  desc->ddsCaps.dwCaps = s.primary ? DDSCAPS_PRIMARYSURFACE : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetColorKey(DWORD flags, const DDCOLORKEY* key) {
  if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;  // source keys for blits only
  // Only a single colour can be a key, so a range such as 0 to 5 is refused. A null key removes
  // the current one.
  if (key != nullptr && key->dwColorSpaceLowValue != key->dwColorSpaceHighValue) return DDERR_UNSUPPORTED;
  HRESULT failure;
  if (DDrawTakeFailure(DDrawCall::kSetColorKey, &failure)) return failure;
  surface_->keyed = key != nullptr;
  surface_->key = key != nullptr ? key->dwColorSpaceLowValue : 0;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, const RECT* sourceRect,
                                     DWORD flags) {
  if (source == nullptr || (flags & ~kBltFastFlags) != 0) return DDERR_INVALIDPARAMS;
  DDrawSurface& target = *surface_;
  const DDrawSurface& from = *source->surface_;
  const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) != 0;
  if ((flags & DDBLTFAST_DESTCOLORKEY) != 0 || &from == &target || from.primary) return DDERR_UNSUPPORTED;
  if (keyed && target.primary) return DDERR_UNSUPPORTED;  // the screen cannot be read back to key onto
  if (keyed && !from.keyed) return DDERR_NOCOLORKEY;
  const RECT rect = sourceRect != nullptr ? *sourceRect : from.Bounds();
  RECT placed;
  // The order matters: PlaceCopy takes the size from `rect`, which IsInside must first have shown
  // to be positive. Nothing is clipped; a copy that reaches past the target fails whole.
  if (!IsInside(rect, from.Bounds()) || !PlaceCopy(x, y, rect, target.Bounds(), &placed)) return DDERR_INVALIDRECT;
  CopyOnto(target, placed, from, rect, keyed);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Blt(const RECT* destRect, IDirectDrawSurface7* source, const RECT*, DWORD flags,
                                 const DDBLTFX* fx) {
  if ((flags & ~kBltFlags) != 0 || (flags & DDBLT_COLORFILL) == 0) return DDERR_UNSUPPORTED;  // fills only
  if (source != nullptr || fx == nullptr || fx->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
  DDrawSurface& target = *surface_;
  if (target.primary) return DDERR_UNSUPPORTED;
  const RECT rect = destRect != nullptr ? *destRect : target.Bounds();
  if (!IsInside(rect, target.Bounds())) return DDERR_INVALIDRECT;
  FillPixels(target, rect, fx->dwFillColor);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetDC(HDC* dc) {
  if (dc == nullptr) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  DDrawSurface& s = *surface_;
  if (s.primary) return DDERR_UNSUPPORTED;
  if (s.dcHandedOut) return DDERR_DCALREADYCREATED;
  HRESULT failure;
  if (DDrawTakeFailure(DDrawCall::kGetDC, &failure)) return failure;
  s.dcHandedOut = true;
  // If the flag stayed set, a later fill with the old value would be skipped, leaving the drawing
  // in place, and a copy from this surface would spread the old value instead of what was drawn.
  s.uniform = false;  // drawing through the context goes past the blits
  *dc = s.dc;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::ReleaseDC(HDC dc) {
  DDrawSurface& s = *surface_;
  // The context belongs to the surface and is only marked as returned; the next GetDC hands out
  // the same one.
  if (!s.dcHandedOut || dc != s.dc) return DDERR_NODC;
  s.dcHandedOut = false;
  return DD_OK;
}

ULONG IDirectDrawSurface7::AddRef() { return ++surface_->refs; }

ULONG IDirectDrawSurface7::Release() {
  DDrawSurface* s = surface_;
  const ULONG left = --s->refs;
  if (left > 0) return left;
  // The context goes before the pixels it draws on, which are freed with the surface.
  if (s->dc != nullptr) DeleteDC(s->dc);
  DDrawDevice* device = s->device;
  --device->liveSurfaces;
  if (s->primary) device->hasPrimary = false;
  --g_liveSurfaces;
  delete s;
  // Comes last, once the surface no longer counts: this may delete the device, if its own
  // references are already gone.
  device->ReleaseIfUnused();
  return 0;
}
