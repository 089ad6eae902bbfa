// The DirectDraw device: creation, cooperative level and surface creation.
#include <new>

#include "platform/ddraw/ddraw_private.h"
#include "platform/user32/user32.h"

// Creates DirectDraw 7 devices and, through them, surfaces. DirectDrawCreateEx makes a DDrawDevice
// and hands out the interface embedded in it; SetCooperativeLevel must then succeed before
// CreateSurface will go on to CreatePrimary or CreateOffscreen. These entry points check their
// arguments first and ask DDrawTakeFailure for a failure to report just before they act. The
// device counts interface references and live surfaces separately and is deleted once both are
// zero, so a surface keeps its device alive after the last device reference is gone.
const GUID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

namespace {

// Larger surfaces are refused with DDERR_TOOBIGSIZE, as a display driver would.
constexpr DWORD kMaxSurfaceSidePixels = 16384;
// Placement hints that every surface may carry; all surfaces live in system memory here.
constexpr DWORD kPlacementCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY;
constexpr DWORD kSurfaceDescFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;

bool SameGuid(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

// The size comes from the screen metrics, so a description that gives a width or height is
// refused. A device has one primary at a time; releasing it clears hasPrimary and lets another be
// made.
HRESULT CreatePrimary(DDrawDevice* device, const DDSURFACEDESC2& desc, DDrawSurface** made) {
  if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != 0) return DDERR_INVALIDPARAMS;
  if (device->hasPrimary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
  *made = DDrawSurface::Create(device, true, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return *made != nullptr ? DD_OK : DDERR_OUTOFMEMORY;
}

HRESULT CreateOffscreen(DDrawDevice* device, const DDSURFACEDESC2& desc, DDrawSurface** made) {
  if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  if (desc.dwWidth == 0 || desc.dwHeight == 0) return DDERR_INVALIDPARAMS;
  // Tested on the unsigned values, before the casts to int below: a width of 0xFFFFFFFF is refused
  // here and never becomes -1. A side of exactly 16384 passes.
  if (desc.dwWidth > kMaxSurfaceSidePixels || desc.dwHeight > kMaxSurfaceSidePixels) return DDERR_TOOBIGSIZE;
  *made = DDrawSurface::Create(device, false, static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight));
  return *made != nullptr ? DD_OK : DDERR_OUTOFMEMORY;
}

}  // namespace

DDrawDevice* DDrawDevice::Create() {
  DDrawDevice* device = new (std::nothrow) DDrawDevice;
  if (device != nullptr) device->iface.device_ = device;
  return device;
}

// Called after a count drops, by the device's Release and by a surface's. The device may be gone
// on return, so callers must not touch it afterwards.
void DDrawDevice::ReleaseIfUnused() {
  if (refs == 0 && liveSurfaces == 0) delete this;
}

HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, const GUID& iid, void* outer) {
  if (directDraw == nullptr) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (outer != nullptr) return DDERR_NOAGGREGATION;
  if (driver != nullptr) return DDERR_INVALIDDIRECTDRAWGUID;
  if (!SameGuid(iid, IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;
  HRESULT failure;
  if (DDrawTakeFailure(DDrawCall::kDirectDrawCreateEx, &failure)) return failure;
  DDrawDevice* device = DDrawDevice::Create();
  if (device == nullptr) return DDERR_OUTOFMEMORY;
  *directDraw = &device->iface;
  return DD_OK;
}

HRESULT IDirectDraw7::SetCooperativeLevel(HWND window, DWORD flags) {
  if ((flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) != 0) return DDERR_UNSUPPORTED;  // windowed only
  if (flags != DDSCL_NORMAL) return DDERR_INVALIDPARAMS;
  if (window != nullptr && !IsWindow(window)) return DDERR_INVALIDPARAMS;
  HRESULT failure;
  if (DDrawTakeFailure(DDrawCall::kSetCooperativeLevel, &failure)) return failure;
  device_->cooperative = true;
  return DD_OK;
}

HRESULT IDirectDraw7::CreateSurface(const DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void* outer) {
  if (surface == nullptr) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  if (outer != nullptr) return DDERR_NOAGGREGATION;
  if ((desc->dwFlags & DDSD_CAPS) == 0) return DDERR_INVALIDPARAMS;
  if ((desc->dwFlags & ~kSurfaceDescFlags) != 0) return DDERR_UNSUPPORTED;  // one pixel format, no pitch choice
  if (!device_->cooperative) return DDERR_NOCOOPERATIVELEVELSET;
  HRESULT failure;
  if (DDrawTakeFailure(DDrawCall::kCreateSurface, &failure)) return failure;

  // Placement hints are dropped before the comparison, so DDSCAPS_OFFSCREENPLAIN |
  // DDSCAPS_VIDEOMEMORY counts as plain offscreen. What remains must be exactly one of the two
  // kinds; both together, or neither, leave DDERR_INVALIDCAPS standing.
  const DWORD caps = desc->ddsCaps.dwCaps & ~kPlacementCaps;
  DDrawSurface* made = nullptr;
  HRESULT result = DDERR_INVALIDCAPS;
  if (caps == DDSCAPS_PRIMARYSURFACE) result = CreatePrimary(device_, *desc, &made);
  else if (caps == DDSCAPS_OFFSCREENPLAIN) result = CreateOffscreen(device_, *desc, &made);
  if (made != nullptr) *surface = &made->iface;
  return result;
}

ULONG IDirectDraw7::AddRef() { return ++device_->refs; }

ULONG IDirectDraw7::Release() {
  // This interface lies inside the device and may be deleted with it, so the pointer and the new
  // count are kept in locals.
  DDrawDevice* device = device_;
  const ULONG left = --device->refs;
  device->ReleaseIfUnused();
  return left;
}
