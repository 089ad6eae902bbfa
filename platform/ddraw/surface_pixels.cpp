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

// One pixel of a keyed copy: the source's unless it is the key. No branch, so that blocks of
// them become vector compares and blends.
std::uint32_t KeyedPixel(std::uint32_t source, std::uint32_t target, std::uint32_t key) {
  const std::uint32_t keep = source == key ? 0u : ~0u;
  return (source & keep) | (target & ~keep);
}

// Rows of a keyed copy never overlap: BltFast refuses a copy of a surface onto itself. The
// compiler vectorises loops of a fixed length even at -O2, hence whole blocks, then the rest.
constexpr LONG kKeyedBlockPixels = 8;

void CopyRowKeyed(std::uint32_t* __restrict to, const std::uint32_t* __restrict from, LONG width,
                  std::uint32_t key) {
  LONG column = 0;
  for (; column + kKeyedBlockPixels <= width; column += kKeyedBlockPixels) {
    for (LONG i = 0; i < kKeyedBlockPixels; ++i) to[column + i] = KeyedPixel(from[column + i], to[column + i], key);
  }
  for (; column < width; ++column) to[column] = KeyedPixel(from[column], to[column], key);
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
  for (LONG row = 0; row < rect.bottom - rect.top; ++row) {
    CopyRowKeyed(RowAt(target, x, y + row), RowAt(source, rect.left, rect.top + row), rect.right - rect.left, key);
  }
}

void FillPixels(DDrawSurface& target, const RECT& rect, std::uint32_t value) {
  for (LONG row = rect.top; row < rect.bottom; ++row) {
    std::uint32_t* to = RowAt(target, rect.left, row);
    std::fill(to, to + (rect.right - rect.left), value);
  }
}
