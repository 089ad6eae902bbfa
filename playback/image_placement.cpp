#include "playback/image_placement.h"

#include <algorithm>
#include <climits>

#include "playback/playfield_layout.h"

using playfield::kImageAreaSize;

namespace {

// Cut definitions come from chart text and may hold any int32; the arithmetic runs in 64 bits
// and the corners are saturated, so absurd values give an empty or clipped copy, not overflow.
LONG Saturate(long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// One axis of a cut: source pixels `from` to `to` (exclusive), placed at `at` in the area.
struct CutAxis {
  long long from;
  long long to;
  long long at;
  long long Size() const { return to - from; }
};

// A cut reaching over the area's start loses its first pixels; one reaching over its end, its
// last ones.
void FitInsideArea(CutAxis& axis) {
  if (axis.at < 0) {
    axis.from -= axis.at;
    axis.at = 0;
  }
  if (axis.at + axis.Size() > kImageAreaSize) axis.to += kImageAreaSize - axis.at - axis.Size();
}

}  // namespace

void PlaceWholeImage(int w, int h, RECT* dst, RECT* src) {
  const int shownWidth = w <= kImageAreaSize ? w : kImageAreaSize;
  const int shownHeight = std::min(h, kImageAreaSize);
  const int left = w <= kImageAreaSize ? kImageAreaSize / 2 - w / 2 : 0;
  *dst = RECT{left, 0, left + shownWidth, shownHeight};
  *src = RECT{0, h - shownHeight, shownWidth, h};
}

void PlaceImageCut(const BgaDef& def, int imageHeight, RECT* dst, RECT* src) {
  CutAxis x{def.nSrcLeft, def.nSrcRight, def.nDstX};
  CutAxis y{def.nSrcTop, def.nSrcBottom, def.nDstY};
  FitInsideArea(x);
  FitInsideArea(y);
  *src = RECT{Saturate(x.from), Saturate(imageHeight - y.to), Saturate(x.to), Saturate(imageHeight - y.from)};
  *dst = RECT{Saturate(x.at), Saturate(y.at), Saturate(x.at + x.Size()), Saturate(y.at + y.Size())};
}
