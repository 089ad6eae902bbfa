// The controls: reading a surface's pixels, and the failure switch that tests set and the
// calls of the stand-in consult.
#include <array>

#include "platform/ddraw/ddraw_private.h"

namespace {

struct PendingFailure {
  HRESULT result = DD_OK;
  int passesLeft = 0;    // calls that still go through before the failures
  int failuresLeft = 0;
};

std::array<PendingFailure, static_cast<std::size_t>(DDrawCall::kCount)> g_failures;

}  // namespace

bool DDrawGetPixels(IDirectDrawSurface7* surface, DDrawPixels* pixels) {
  if (surface == nullptr || pixels == nullptr) return false;
  DDrawSurface* s = DDrawSurface::Of(surface);
  if (s->primary) return false;
  // Writes through the pointer may come at any time from now on.
  s->rawPixelsOut = true;
  s->uniform = false;
  *pixels = DDrawPixels{s->pixels.get(), s->width, s->height, s->PitchBytes()};
  return true;
}

void DDrawFailNext(DDrawCall call, HRESULT result, int times, int after) {
  g_failures[static_cast<std::size_t>(call)] = PendingFailure{result, after, times};
}

void DDrawClearFailures() { g_failures.fill(PendingFailure{}); }

bool DDrawTakeFailure(DDrawCall call, HRESULT* result) {
  PendingFailure& pending = g_failures[static_cast<std::size_t>(call)];
  if (pending.failuresLeft <= 0) return false;
  if (pending.passesLeft > 0) {
    --pending.passesLeft;
    return false;
  }
  --pending.failuresLeft;
  *result = pending.result;
  return true;
}
