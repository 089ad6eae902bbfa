// CDDraw, the screen: construction and tear-down, Init, the window's size and Present with its
// frame pacing.
#include "video/screen.h"

#include <algorithm>

#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"
#include "platform/winmm/winmm.h"

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kKeepPosition = -1;
// A frame lasts more than kFrameMs. Before kSleepBelowMs of it have passed Present sleeps
// the rest; in the last few milliseconds it reads the timer until the frame is over instead,
// since so short a sleep may well oversleep.
constexpr DWORD kFrameMs = 15;
constexpr DWORD kSleepBelowMs = 12;

// What Present sleeps `elapsed` ms after the reading the previous frame kept.
DWORD SleepFor(DWORD elapsed) { return elapsed < kSleepBelowMs ? kFrameMs - elapsed : 0; }

DDSURFACEDESC2 EmptySurfaceDesc() {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  return desc;
}

bool IsEmpty(const RECT& r) { return r.right - r.left <= 0 || r.bottom - r.top <= 0; }

}  // namespace

CDDraw::CDDraw()
    : pDD(nullptr),
      pPart{},
      pFront(nullptr),
      pBack(nullptr),
      nScreenWidth(0),
      nScreenHeight(0),
      nBackWidth(0),
      nBackHeight(0),
      nWidth(kDefaultWidth),
      nHeight(kDefaultHeight),
      hWnd(nullptr),
      nLastTick(0),
      nNowTick(0),
      pImage{},
      pMovie{} {}

CDDraw::~CDDraw() {
  for (int slot = 0; slot < kObjectIdCount; ++slot) FreeImage(slot);
  for (IDirectDrawSurface7*& part : pPart) {
    if (part != nullptr) part->Release();
    part = nullptr;
  }
  if (pFront != nullptr) pFront->Release();
  pFront = nullptr;
  if (pBack != nullptr) pBack->Release();
  pBack = nullptr;
  if (pDD != nullptr) pDD->Release();
  pDD = nullptr;
}

int CDDraw::ShowError(const char* message) const {
  MessageBoxA(hWnd, message, "ERROR!", MB_OK | MB_ICONEXCLAMATION);
  return 1;
}

int CDDraw::Init(HWND window, int x, int y, int width, int height) {
  nWidth = width;
  nHeight = height;
  hWnd = window;
  void* device = nullptr;
  if (DirectDrawCreateEx(nullptr, &device, IID_IDirectDraw7, nullptr) != DD_OK) {
    return ShowError("DirectDrawInitError.");
  }
  pDD = static_cast<IDirectDraw7*>(device);
  if (pDD->SetCooperativeLevel(hWnd, DDSCL_NORMAL) != DD_OK) return ShowError("DirectDrawSetCoopError.");
  SizeWindow(hWnd, x, y, width, height);

  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (FAILED(pDD->CreateSurface(&desc, &pFront, nullptr))) return ShowError("CreateFrontError");
  desc = EmptySurfaceDesc();
  if (FAILED(pFront->GetSurfaceDesc(&desc))) return ShowError("GetFrontDescError");
  nScreenWidth = static_cast<int>(desc.dwWidth);
  nScreenHeight = static_cast<int>(desc.dwHeight);

  if (FAILED(CreateOffscreenSurface(width, height, &pBack))) return ShowError("CreateBackError");
  desc = EmptySurfaceDesc();
  if (FAILED(pBack->GetSurfaceDesc(&desc))) return ShowError("GetBackDescError");
  nBackWidth = static_cast<int>(desc.dwWidth);
  nBackHeight = static_cast<int>(desc.dwHeight);
  return 0;
}

int CDDraw::SizeWindow(HWND hWnd, int x, int y, int width, int height) {
  RECT rect{0, 0, width, height};
  if (x == kKeepPosition && y == kKeepPosition) {
    RECT current{0, 0, 0, 0};
    GetWindowRect(hWnd, &current);
    x = current.left;
    y = current.top;
  }
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(hWnd, GWL_EXSTYLE)));
  // Present copies straight onto the screen without a clipper, so the window must stay on top.
  return SetWindowPos(hWnd, HWND_TOPMOST, x, y, rect.right - rect.left, rect.bottom - rect.top, SWP_SHOWWINDOW);
}

int CDDraw::Present() {
  SizeWindow(hWnd, kKeepPosition, kKeepPosition, nWidth, nHeight);
  const RECT visible = VisibleClientRect();
  PaceFrame();
  if (IsEmpty(visible) || pFront == nullptr || pBack == nullptr) {
    nLastTick = nNowTick;
    return 1;
  }
  RECT source = BackSourceRect(visible);
  pFront->BltFast(static_cast<DWORD>(visible.left), static_cast<DWORD>(visible.top), pBack, &source,
                  DDBLTFAST_WAIT);
  nLastTick = nNowTick;
  return 0;
}

// The client area in screen coordinates, cut to the screen.
RECT CDDraw::VisibleClientRect() const {
  RECT client{0, 0, 0, 0};
  GetClientRect(hWnd, &client);
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  ClientToScreen(hWnd, &topLeft);
  ClientToScreen(hWnd, &bottomRight);
  RECT r{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  r.right = std::min<LONG>(r.right, nScreenWidth);
  r.left = std::min<LONG>(r.left, nScreenWidth);
  r.bottom = std::min<LONG>(r.bottom, nScreenHeight);
  r.top = std::min<LONG>(r.top, nScreenHeight);
  r.right = std::max<LONG>(r.right, 0);
  r.bottom = std::max<LONG>(r.bottom, 0);
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  return r;
}

// The part of the back surface that shows in the visible rectangle: a window cut by the
// screen's left or top edge shows the right or bottom part of the frame.
RECT CDDraw::BackSourceRect(const RECT& visible) const {
  RECT source{0, 0, nBackWidth, nBackHeight};
  if (visible.left == 0) source.left = nBackWidth - visible.right;
  if (visible.top == 0) source.top = nBackHeight - visible.bottom;
  if (visible.right == nScreenWidth) source.right = source.left + (visible.right - visible.left);
  if (visible.bottom == nScreenHeight) source.bottom = source.top + (visible.bottom - visible.top);
  return source;
}

DWORD CDDraw::SleepBeforePresent() const { return SleepFor(timeGetTime() - nLastTick); }

// Waits until kFrameMs or more have passed since the reading the previous frame kept. The
// frame's own reading is taken after the wait: kept from before a sleep, it would make the next
// frame find most of its time gone and present at once, a second frame showing nothing new.
void CDDraw::PaceFrame() {
  nNowTick = timeGetTime();
  const DWORD elapsed = nNowTick - nLastTick;
  if (const DWORD sleep = SleepFor(elapsed)) {
    Sleep(sleep);
    nNowTick = timeGetTime();
  } else if (elapsed < kFrameMs) {
    do {
      nNowTick = timeGetTime();
    } while (nNowTick - nLastTick <= kFrameMs);
  }
}
