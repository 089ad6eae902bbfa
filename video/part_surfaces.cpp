// CDDraw's part surfaces: creating them with their colour key, filling them, and copying the
// built-in bitmaps into them.
#include "platform/user32/user32.h"
#include "video/screen.h"

IDirectDrawSurface7* CDDraw::Part(int part) const {
  if (part < 0 || part >= kPartCount) return nullptr;
  return pPart[part];
}

HRESULT CDDraw::CreateOffscreenSurface(int width, int height, IDirectDrawSurface7** surface) const {
  if (pDD == nullptr) return DDERR_INVALIDOBJECT;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  return pDD->CreateSurface(&desc, surface, nullptr);
}

int CDDraw::CreatePart(int part, int width, int height) {
  if (part < 0 || part >= kPartCount) return 1;
  if (pPart[part] != nullptr) pPart[part]->Release();
  // Cleared before the new surface is requested, so a failed creation leaves the entry null and
  // the destructor cannot release the old surface a second time.
  pPart[part] = nullptr;
  if (FAILED(CreateOffscreenSurface(width, height, &pPart[part]))) return ShowError("CreatePartsError");
  // Pixel value 0 is black; keyed copies leave it out.
  DDCOLORKEY key{0, 0};
  // BltKeyed depends on this: DDBLTFAST_SRCCOLORKEY takes the key from the source surface, which
  // is the part.
  pPart[part]->SetColorKey(DDCKEY_SRCBLT, &key);
  return 0;
}

int CDDraw::FillPart(int part, DWORD colour) {
  IDirectDrawSurface7* surface = Part(part);
  if (surface == nullptr) return 1;
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = colour;
  // Null rectangles fill the whole surface. Success is DD_OK, which is 0, so a nonzero result
  // means either a missing part or a failed fill.
  return surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

int CDDraw::CopyBitmapToPart(HBITMAP bitmap, int width, int height, int part) {
  IDirectDrawSurface7* surface = Part(part);
  if (surface == nullptr) return 1;
  HDC surfaceDc = nullptr;
  // The surface stays locked for GDI until its ReleaseDC below, so no path may return between the
  // two.
  if (FAILED(surface->GetDC(&surfaceDc))) return 1;
  HDC screenDc = GetDC(nullptr);
  HDC memoryDc = CreateCompatibleDC(screenDc);
  // BitBlt copies between device contexts, so the bitmap has to be selected into one to serve as
  // the source.
  HGDIOBJ previous = SelectObject(memoryDc, bitmap);
  BitBlt(surfaceDc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY);
  // The bitmap stays the caller's. Taking it out of the memory context before that is deleted
  // leaves the caller free to select it elsewhere or delete it.
  SelectObject(memoryDc, previous);
  ReleaseDC(nullptr, screenDc);
  DeleteDC(memoryDc);
  surface->ReleaseDC(surfaceDc);
  return 0;
}
