// The message boxes' icons, drawn by code in the classic style: a white disc with a blue 'i' or
// '?', a red disc with a white cross, a yellow triangle with a black '!'. Edges are smoothed by
// sampling each pixel 4 x 4 times.
#include <cstdlib>

#include "platform/user32/popup_paint_private.h"
#include "platform/user32/user32.h"

namespace {

constexpr int kSamples = 4;  // per pixel and axis
constexpr int kSubSize = kIconSize * kSamples;
constexpr int kSymbolScale = 3;  // the bitmap font's glyphs, enlarged
constexpr std::uint32_t kOutline = 0x404040;

// Fills what `inside(sx, sy)` accepts, in sub-pixel coordinates of the icon (0 to kSubSize).
template <typename Inside>
void FillShape(PopupPicture& picture, int x, int y, std::uint32_t colour, Inside inside) {
  for (int py = 0; py < kIconSize; ++py) {
    for (int px = 0; px < kIconSize; ++px) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) hits += inside(px * kSamples + sx, py * kSamples + sy) ? 1 : 0;
      }
      BlendPixel(picture, x + px, y + py, colour, hits * 255 / (kSamples * kSamples));
    }
  }
}

// A disc around the icon's centre, `radius` in sub-pixels.
auto Disc(int radius) {
  return [radius](int sx, int sy) {
    const int dx = 2 * sx + 1 - kSubSize, dy = 2 * sy + 1 - kSubSize;  // doubled, so the centre is exact
    return dx * dx + dy * dy <= 4 * radius * radius;
  };
}

// The warning triangle, apex at the top, shrunk by about `inset` sub-pixels on each side.
auto Triangle(int inset) {
  return [inset](int sx, int sy) {
    const int top = kSamples + 2 * inset, bottom = kSubSize - 2 * kSamples - inset;
    const int halfBase = kSubSize / 2 - kSamples - inset;
    if (sy < top || sy > bottom) return false;
    return std::abs(2 * sx + 1 - kSubSize) * (bottom - top) <= 2 * halfBase * (sy - top);
  };
}

// The error icon's cross: two diagonal bars about 5 pixels thick, 8 pixels from the centre
// each way. In doubled coordinates |dx - dy| / (2 sqrt 2) is the distance to a diagonal.
bool Cross(int sx, int sy) {
  constexpr int kBarLimit = 28, kReach = 2 * 8 * kSamples;
  const int dx = 2 * sx + 1 - kSubSize, dy = 2 * sy + 1 - kSubSize;
  if (std::abs(dx) > kReach || std::abs(dy) > kReach) return false;
  return std::abs(dx - dy) <= kBarLimit || std::abs(dx + dy) <= kBarLimit;
}

void DrawDisc(PopupPicture& picture, int x, int y, std::uint32_t fill) {
  constexpr int kRadius = 15 * kSamples;
  FillShape(picture, x, y, kOutline, Disc(kRadius));
  FillShape(picture, x, y, fill, Disc(kRadius - kSamples));
}

void DrawSymbol(PopupPicture& picture, int x, int y, char symbol, std::uint32_t colour) {
  constexpr int kGlyphWidth = 5, kGlyphHeight = 7;  // the body of a bitmap-font glyph
  DrawFallbackGlyph(picture, x + (kIconSize - kGlyphWidth * kSymbolScale) / 2,
                    y + (kIconSize - kGlyphHeight * kSymbolScale) / 2, symbol, kSymbolScale, colour);
}

}  // namespace

bool MessageBoxHasIcon(UINT type) {
  const UINT icon = type & MB_ICONMASK;
  return icon == MB_ICONERROR || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION ||
         icon == MB_ICONINFORMATION;
}

void DrawMessageBoxIcon(PopupPicture& picture, int x, int y, UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      DrawDisc(picture, x, y, 0xE00000);
      FillShape(picture, x, y, 0xFFFFFF, Cross);
      break;
    case MB_ICONQUESTION:
      DrawDisc(picture, x, y, 0xFFFFFF);
      DrawSymbol(picture, x, y, '?', 0x0000C0);
      break;
    case MB_ICONEXCLAMATION:
      FillShape(picture, x, y, kOutline, Triangle(0));
      FillShape(picture, x, y, 0xFFE000, Triangle(kSamples));
      DrawSymbol(picture, x, y + 3, '!', 0x000000);
      break;
    case MB_ICONINFORMATION:
      DrawDisc(picture, x, y, 0xFFFFFF);
      DrawSymbol(picture, x, y, 'i', 0x0000C0);
      break;
    default:
      break;
  }
}
