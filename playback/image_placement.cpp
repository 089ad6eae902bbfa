#include "playback/image_placement.h"

#include <algorithm>
#include <climits>

#include "playback/playfield_layout.h"

using playfield::kImageAreaSize;

namespace {

// Cut definitions come from chart text and may hold any int32; the arithmetic runs in 64 bits
// and the corners are saturated, so absurd values give an empty or clipped copy, not overflow.
LONG Saturate(long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

void PlaceWholeImage(int w, int h, RECT* dst, RECT* src) {
  const int shownWidth = w <= kImageAreaSize ? w : kImageAreaSize;
  const int shownHeight = std::min(h, kImageAreaSize);
  const int left = w <= kImageAreaSize ? kImageAreaSize / 2 - w / 2 : 0;
  *dst = RECT{left, 0, left + shownWidth, shownHeight};
  *src = RECT{0, h - shownHeight, shownWidth, h};
}

void PlaceImageCut(const BgaDef& def, int imageHeight, RECT* dst, RECT* src) {
  long long x1 = def.nSrcLeft, y1 = def.nSrcTop, x2 = def.nSrcRight, y2 = def.nSrcBottom;
  long long dx = def.nDstX, dy = def.nDstY;
  long long w = x2 - x1, hh = y2 - y1;
  if (dx < 0) {
    x1 -= dx;
    w = x2 - x1;
    dx = 0;
  }
  if (dx + w > kImageAreaSize) {
    x2 += kImageAreaSize - dx - w;
    w = x2 - x1;
  }
  if (dy < 0) {
    y1 -= dy;
    hh = y2 - y1;
    dy = 0;
  }
  if (dy + hh > kImageAreaSize) {
    y2 += kImageAreaSize - dy - hh;
    hh = y2 - y1;
  }
  *src = RECT{Saturate(x1), Saturate(imageHeight - y1 - hh), Saturate(x2), Saturate(imageHeight - y1)};
  *dst = RECT{Saturate(dx), Saturate(dy), Saturate(dx + w), Saturate(dy + hh)};
}
