// Controls of the DirectDraw stand-in that Win32 does not have: reading a surface's pixels and
// failures that tests can ask for. System code never calls these; tools and tests do.
#pragma once

#include <cstdint>

#include "platform/ddraw/ddraw.h"

// An off-screen surface's pixels, 0x00RRGGBB, rows `pitchBytes` apart; valid while the surface
// lives. False for the primary surface, which keeps none (read the screen with UserScreenPixel,
// user32_control.h).
struct DDrawPixels {
  std::uint32_t* pixels;
  int width;
  int height;
  int pitchBytes;
};
bool DDrawGetPixels(IDirectDrawSurface7* surface, DDrawPixels* pixels);

// Calls of the stand-in that tests can make fail.
enum class DDrawCall {
  kDirectDrawCreateEx,
  kSetCooperativeLevel,
  kCreateSurface,  // primary and off-screen alike
  kGetSurfaceDesc,
  kSetColorKey,
  kGetDC,
  kCount
};

// After `after` calls of `call` that go through, the next `times` return `result` (a failing
// HRESULT) and change nothing.
void DDrawFailNext(DDrawCall call, HRESULT result, int times = 1, int after = 0);

// Forgets every pending failure.
void DDrawClearFailures();

// How many surfaces exist now, over all devices (tests check for leaks).
int DDrawLiveSurfaceCount();
