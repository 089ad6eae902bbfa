/*
 * Reads finished pixels back so that tests can check the composed frame. Each query fetches a
 * fresh view of the surface through PixelsOf and addresses it through PixelAt. Coordinates are not
 * range-checked, so callers must stay inside the surface.
 */
#include "tests/playback/playback_rig.h"

#include "video/sprites.h"

namespace {

DDrawPixels PixelsOf(IDirectDrawSurface7* surface) {
  DDrawPixels p{};
  EXPECT_TRUE(DDrawGetPixels(surface, &p));
  return p;
}

// The pitch is in bytes and a pixel takes four, so the division gives the row step in pixels,
// which may exceed the width.
std::uint32_t PixelAt(const DDrawPixels& p, int x, int y) {
  return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.pitchBytes / 4) + x];
}

}  // namespace

std::uint32_t PlaybackRig::Back(int x, int y) const { return PixelAt(PixelsOf(screen->pBack), x, y); }

int PlaybackRig::FirstRowOf(int x, std::uint32_t colour, int from) const {
  const DDrawPixels p = PixelsOf(screen->pBack);
  for (int y = from; y < p.height; ++y) {
    if (PixelAt(p, x, y) == colour) return y;
  }
  return -1;
}

bool PlaybackRig::ShowsGlyph(int sprite, int x, int y) const {
  const DDrawPixels back = PixelsOf(screen->pBack);
  const DDrawPixels sheet = PixelsOf(screen->pPart[kPartSprites]);
  const RECT& cell = kSpriteRects[sprite];
  for (int dy = 0; dy < cell.bottom - cell.top; ++dy) {
    for (int dx = 0; dx < cell.right - cell.left; ++dx) {
      if (PixelAt(back, x + dx, y + dy) != PixelAt(sheet, cell.left + dx, cell.top + dy)) return false;
    }
  }
  return true;
}

// Right and bottom are exclusive, and an empty area counts as a match.
bool PlaybackRig::AllOf(const RECT& area, std::uint32_t colour) const {
  const DDrawPixels p = PixelsOf(screen->pBack);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (PixelAt(p, x, y) != colour) return false;
    }
  }
  return true;
}
