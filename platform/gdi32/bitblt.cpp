// BitBlt: SRCCOPY between DCs with pixels, clipped to both. Bitmaps already hold 0x00RRGGBB
// (a bitmap's colours are converted once, when it is made, as for a Windows device-dependent
// bitmap), so the copy is a move of rows.
#include <algorithm>
#include <cstring>

#include "platform/gdi32/gdi_objects_private.h"

namespace {

// Offsets [begin, end) along one axis that land inside both the target and the source.
struct Overlap {
  std::int64_t begin;
  std::int64_t end;
};

Overlap Clip(std::int64_t dst, std::int64_t src, std::int64_t length, int dstLimit, int srcLimit) {
  const std::int64_t begin = std::max<std::int64_t>({0, -dst, -src});
  const std::int64_t end = std::min<std::int64_t>({length, dstLimit - dst, srcLimit - src});
  return Overlap{begin, std::max(begin, end)};
}

}  // namespace

BOOL BitBlt(HDC dst, int xDst, int yDst, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  if (!GdiIsLiveDC(dst) || !GdiIsLiveDC(src)) return FALSE;
  if (rop != SRCCOPY || width < 0 || height < 0) return FALSE;
  const PixelView to = GdiTargetOf(dst);
  const PixelView from = GdiTargetOf(src);
  if (to.Empty() || from.Empty()) return FALSE;

  const Overlap columns = Clip(xDst, xSrc, width, to.width, from.width);
  const Overlap rows = Clip(yDst, ySrc, height, to.height, from.height);
  const std::size_t rowBytes = static_cast<std::size_t>(columns.end - columns.begin) * sizeof(std::uint32_t);
  // Source and target may be the same pixels: memmove within a row, and rows in the order
  // that reads each source row before it is overwritten.
  const bool lastRowFirst = yDst > ySrc;
  for (std::int64_t n = rows.begin; n < rows.end; ++n) {
    const std::int64_t r = lastRowFirst ? rows.end - 1 - (n - rows.begin) : n;
    std::memmove(to.Row(yDst + r) + (xDst + columns.begin), from.Row(ySrc + r) + (xSrc + columns.begin), rowBytes);
  }
  return TRUE;
}
