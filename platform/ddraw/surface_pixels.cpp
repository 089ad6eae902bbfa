// The pixel loops behind BltFast and the colour fill, on 32-bit surfaces.
#include <algorithm>
#include <cstring>

#include "platform/ddraw/ddraw_private.h"

namespace {

std::uint32_t* RowAt(DDrawSurface& surface, LONG x, LONG y) {
  return surface.pixels.get() + static_cast<std::size_t>(y) * surface.width + x;
}

const std::uint32_t* RowAt(const DDrawSurface& surface, LONG x, LONG y) {
  return surface.pixels.get() + static_cast<std::size_t>(y) * surface.width + x;
}

}  // namespace

void CopyPixels(DDrawSurface& target, int x, int y, const DDrawSurface& source, const RECT& rect) {
  const std::size_t rowBytes = static_cast<std::size_t>(rect.right - rect.left) * sizeof(std::uint32_t);
  for (LONG row = 0; row < rect.bottom - rect.top; ++row) {
    std::memcpy(RowAt(target, x, y + row), RowAt(source, rect.left, rect.top + row), rowBytes);
  }
}

void CopyPixelsKeyed(DDrawSurface& target, int x, int y, const DDrawSurface& source, const RECT& rect,
                     std::uint32_t key) {
  const LONG width = rect.right - rect.left;
  for (LONG row = 0; row < rect.bottom - rect.top; ++row) {
    std::uint32_t* to = RowAt(target, x, y + row);
    const std::uint32_t* from = RowAt(source, rect.left, rect.top + row);
    for (LONG column = 0; column < width; ++column) {
      if (from[column] != key) to[column] = from[column];
    }
  }
}

void FillPixels(DDrawSurface& target, const RECT& rect, std::uint32_t value) {
  for (LONG row = rect.top; row < rect.bottom; ++row) {
    std::uint32_t* to = RowAt(target, rect.left, row);
    std::fill(to, to + (rect.right - rect.left), value);
  }
}
