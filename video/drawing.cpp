// CDDraw's drawing: copies from part surfaces into the back surface, and images stretched
// into the image layers.
#include "video/screen.h"

HRESULT CDDraw::CopyPart(int x, int y, const RECT* src, int part, DWORD flags) {
  IDirectDrawSurface7* from = Part(part);
  if (from == nullptr || pBack == nullptr) return DDERR_INVALIDOBJECT;
  // A negative position becomes a huge one, which the blit refuses as off the surface.
  return pBack->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), from, src, flags);
}

HRESULT CDDraw::Blt(int x, int y, const RECT* src, int part) { return CopyPart(x, y, src, part, DDBLTFAST_WAIT); }

HRESULT CDDraw::BltKeyed(int x, int y, const RECT* src, int part) {
  return CopyPart(x, y, src, part, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
}

int CDDraw::DrawImageRect(CDIB* image, const RECT* dst, const RECT* src, int part) {
  IDirectDrawSurface7* surface = Part(part);
  if (surface == nullptr) return 1;
  FillPart(part, 0);
  if (image == nullptr) return 0;
  HDC dc = nullptr;
  if (FAILED(surface->GetDC(&dc))) return 1;
  image->StretchRectTo(dc, dst, src);
  surface->ReleaseDC(dc);
  return 0;
}
