// Stand-in for DirectDraw 7 in a window: memory surfaces and the screen.
//
//   DirectDrawCreateEx                  the default display, IID_IDirectDraw7 only
//   IDirectDraw7: SetCooperativeLevel   DDSCL_NORMAL only
//                 CreateSurface         the primary surface (the whole screen) and off-screen
//                                       plain surfaces; no flipping chains, no pixel format choice
//                 AddRef, Release
//   IDirectDrawSurface7: GetSurfaceDesc, SetColorKey (DDCKEY_SRCBLT, one key value),
//                 BltFast (with or without the source colour key), Blt (DDBLT_COLORFILL only),
//                 GetDC, ReleaseDC (off-screen surfaces), AddRef, Release
//
// Every surface has one pixel format: 32 bits, 0x00RRGGBB. The primary surface is the screen
// (GetSystemMetrics' size): a copy onto it at screen (x, y) lands in whatever part of our
// windows lies there and is shown at once (user32_control.h); it cannot be read, filled or
// keyed onto. Blits do not clip: a rectangle that does not lie wholly inside its surface is
// refused with DDERR_INVALIDRECT. "Wait" flags are accepted; there is no blitter to wait for.
// Surfaces outlive a released device safely. One thread calls all of this. Test controls:
// ddraw_control.h.
#pragma once

#include "platform/gdi32/gdi32.h"
#include "platform/windows_types.h"

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005);
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DDERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT DDERR_INVALIDCAPS = static_cast<HRESULT>(0x88760064);
constexpr HRESULT DDERR_INVALIDOBJECT = static_cast<HRESULT>(0x88760082);
constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760096);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = static_cast<HRESULT>(0x887600D4);
constexpr HRESULT DDERR_NOCOLORKEY = static_cast<HRESULT>(0x887600D7);
constexpr HRESULT DDERR_TOOBIGSIZE = static_cast<HRESULT>(0x8876019A);
constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = static_cast<HRESULT>(0x88760231);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = static_cast<HRESULT>(0x88760234);
constexpr HRESULT DDERR_NODC = static_cast<HRESULT>(0x8876024A);
constexpr HRESULT DDERR_DCALREADYCREATED = static_cast<HRESULT>(0x8876026C);

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// DDSURFACEDESC2::dwFlags: which fields are valid.
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;

// Surface capabilities.
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;

constexpr DWORD DDPF_RGB = 0x00000040;

// BltFast transfer flags.
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_DESTCOLORKEY = 0x00000002;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
constexpr DWORD DDBLTFAST_DONOTWAIT = 0x00000020;

// Blt flags.
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_WAIT = 0x01000000;

// SetColorKey flags.
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;  // raw pixel values; this layer keys one value: low == high
  DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;  // DDPF_RGB
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

// Callers set dwSize to sizeof(DDSURFACEDESC2).
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;  // pixels
  DWORD dwWidth;   // pixels
  LONG lPitch;     // bytes from one row to the next
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
};

// The fields of a blit effect that this layer reads. Callers set dwSize to sizeof(DDBLTFX).
struct DDBLTFX {
  DWORD dwSize;
  DWORD dwFillColor;  // raw pixel value for DDBLT_COLORFILL
};

struct DDrawDevice;
struct DDrawSurface;

class IDirectDrawSurface7 {
 public:
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc);
  HRESULT SetColorKey(DWORD flags, const DDCOLORKEY* key);  // null key: no key
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, const RECT* sourceRect, DWORD flags);
  HRESULT Blt(const RECT* destRect, IDirectDrawSurface7* source, const RECT* sourceRect, DWORD flags,
              const DDBLTFX* fx);
  // A device context drawing into the surface's pixels; one at a time.
  HRESULT GetDC(HDC* dc);
  HRESULT ReleaseDC(HDC dc);
  ULONG AddRef();
  ULONG Release();

 private:
  friend struct DDrawSurface;
  IDirectDrawSurface7() = default;
  ~IDirectDrawSurface7() = default;
  DDrawSurface* surface_ = nullptr;
};

class IDirectDraw7 {
 public:
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT CreateSurface(const DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void* outer);
  ULONG AddRef();
  ULONG Release();

 private:
  friend struct DDrawDevice;
  IDirectDraw7() = default;
  ~IDirectDraw7() = default;
  DDrawDevice* device_ = nullptr;
};

extern const GUID IID_IDirectDraw7;

// `driver` null: the default display. `iid` must be IID_IDirectDraw7; `*directDraw` receives
// an IDirectDraw7*.
HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, const GUID& iid, void* outer);
