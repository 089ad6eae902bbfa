// The pixel loops behind BltFast and the colour fill, on 32-bit surfaces.
#include <cstring>

#include "platform/ddraw/ddraw_private.h"

namespace {

std::uint32_t* RowAt(DDrawSurface& surface, LONG x, LONG y) {
  return surface.pixels.get() + static_cast<std::size_t>(y) * surface.width + x;
}

const std::uint32_t* RowAt(const DDrawSurface& surface, LONG x, LONG y) {
  return surface.pixels.get() + static_cast<std::size_t>(y) * surface.width + x;
}

RECT PlacedAt(int x, int y, const RECT& rect) {
  return RECT{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
}

// One pixel of a keyed copy: the source's unless it is the key. No branch, so that blocks of
// them become vector compares and blends.
std::uint32_t KeyedPixel(std::uint32_t source, std::uint32_t target, std::uint32_t key) {
  const std::uint32_t keep = source == key ? 0u : ~0u;
  return (source & keep) | (target & ~keep);
}

// The compiler vectorises loops of a fixed length even at -O2, hence whole blocks, then the
// rest.
constexpr LONG kBlockPixels = 8;

void FillRow(std::uint32_t* to, LONG width, std::uint32_t value) {
  LONG column = 0;
  for (; column + kBlockPixels <= width; column += kBlockPixels) {
    for (LONG i = 0; i < kBlockPixels; ++i) to[column + i] = value;
  }
  for (; column < width; ++column) to[column] = value;
}

// Rows of a keyed copy never overlap: BltFast refuses a copy of a surface onto itself.

__attribute__((always_inline)) inline void CopyRowKeyedBody(std::uint32_t* __restrict to,
                                                            const std::uint32_t* __restrict from, LONG width,
                                                            std::uint32_t key) {
  LONG column = 0;
  for (; column + kBlockPixels <= width; column += kBlockPixels) {
    for (LONG i = 0; i < kBlockPixels; ++i) to[column + i] = KeyedPixel(from[column + i], to[column + i], key);
  }
  for (; column < width; ++column) to[column] = KeyedPixel(from[column], to[column], key);
}

using CopyRowKeyedFunction = void (*)(std::uint32_t*, const std::uint32_t*, LONG, std::uint32_t);

void CopyRowKeyedPlain(std::uint32_t* to, const std::uint32_t* from, LONG width, std::uint32_t key) {
  CopyRowKeyedBody(to, from, width, key);
}

// A whole block of eight in one compare and one blend.
__attribute__((target("avx2"))) void CopyRowKeyedAvx2(std::uint32_t* to, const std::uint32_t* from, LONG width,
                                                      std::uint32_t key) {
  CopyRowKeyedBody(to, from, width, key);
}

// Chosen on first use rather than by an ifunc, which runs before sanitizers are ready.
CopyRowKeyedFunction ChosenCopyRowKeyed() {
  static const CopyRowKeyedFunction chosen = __builtin_cpu_supports("avx2") ? CopyRowKeyedAvx2 : CopyRowKeyedPlain;
  return chosen;
}

}  // namespace

void CopyPixels(DDrawSurface& target, int x, int y, const DDrawSurface& source, const RECT& rect) {
  if (source.uniform) return FillPixels(target, PlacedAt(x, y, rect), source.uniformValue);
  target.uniform = false;
  const LONG width = rect.right - rect.left;
  const LONG height = rect.bottom - rect.top;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  if (width == source.width && width == target.width) {  // the rows lie back to back in both
    std::memcpy(RowAt(target, x, y), RowAt(source, rect.left, rect.top), rowBytes * height);
    return;
  }
  for (LONG row = 0; row < height; ++row) {
    std::memcpy(RowAt(target, x, y + row), RowAt(source, rect.left, rect.top + row), rowBytes);
  }
}

void CopyPixelsKeyed(DDrawSurface& target, int x, int y, const DDrawSurface& source, const RECT& rect,
                     std::uint32_t key) {
  if (source.uniform) {
    if (source.uniformValue != key) FillPixels(target, PlacedAt(x, y, rect), source.uniformValue);
    return;
  }
  target.uniform = false;
  const CopyRowKeyedFunction copyRow = ChosenCopyRowKeyed();
  for (LONG row = 0; row < rect.bottom - rect.top; ++row) {
    copyRow(RowAt(target, x, y + row), RowAt(source, rect.left, rect.top + row), rect.right - rect.left, key);
  }
}

void FillPixels(DDrawSurface& target, const RECT& rect, std::uint32_t value) {
  if (target.uniform && target.uniformValue == value) return;  // every pixel has it already
  const RECT bounds = target.Bounds();
  const bool whole = rect.left == bounds.left && rect.top == bounds.top && rect.right == bounds.right &&
                     rect.bottom == bounds.bottom;
  target.uniform = whole && target.WritesTracked();
  target.uniformValue = value;
  for (LONG row = rect.top; row < rect.bottom; ++row) FillRow(RowAt(target, rect.left, row), rect.right - rect.left, value);
}
