// The popup pictures' canvas: fills, blends and 3D edges, clipped to the picture.
#include <algorithm>

#include "platform/user32/popup_paint_private.h"

namespace {

bool Inside(const PopupPicture& picture, int x, int y) {
  return x >= 0 && y >= 0 && x < picture.width && y < picture.height;
}

// Pixels lie row by row, so row y starts at y * width. Nothing is checked here: callers clip
// first, as FillRect does with its bounds and BlendPixel with Inside.
std::uint32_t& PixelAt(PopupPicture& picture, int x, int y) {
  return picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + x];
}

// Works on one 8-bit channel and returns it at its own shift, so the caller can OR the channels
// together. Adding 127 before the division rounds a rising channel to the nearest step: from 0 to
// 255 at coverage 128 gives (32640 + 127) / 255 = 128.
std::uint32_t MixChannel(std::uint32_t from, std::uint32_t to, int shift, int coverage) {
  const int a = static_cast<int>((from >> shift) & 0xFF);
  const int b = static_cast<int>((to >> shift) & 0xFF);
  return static_cast<std::uint32_t>(a + ((b - a) * coverage + 127) / 255) << shift;
}

}  // namespace

PopupPicture BlankPicture(int width, int height, std::uint32_t colour) {
  PopupPicture picture;
  // A negative size becomes 0 before the casts below, which would otherwise turn it into a huge
  // pixel count.
  picture.width = std::max(width, 0);
  picture.height = std::max(height, 0);
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), colour);
  return picture;
}

// The right and bottom edges are exclusive. A rect that is inverted or wholly outside leaves left
// >= right or top >= bottom, so nothing is drawn.
void FillRect(PopupPicture& picture, const RECT& rect, std::uint32_t colour) {
  const int left = std::max<int>(rect.left, 0);
  const int top = std::max<int>(rect.top, 0);
  const int right = std::min<int>(rect.right, picture.width);
  const int bottom = std::min<int>(rect.bottom, picture.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) PixelAt(picture, x, y) = colour;
  }
}

void BlendPixel(PopupPicture& picture, int x, int y, std::uint32_t colour, int coverage) {
  if (!Inside(picture, x, y) || coverage <= 0) return;
  std::uint32_t& pixel = PixelAt(picture, x, y);
  // Full coverage stores the colour as it is; the mix below carries over only the three low bytes
  // and leaves the top one 0.
  if (coverage >= 255) {
    pixel = colour;
    return;
  }
  pixel = MixChannel(pixel, colour, 16, coverage) | MixChannel(pixel, colour, 8, coverage) |
          MixChannel(pixel, colour, 0, coverage);
}

void DrawEdge(PopupPicture& picture, const RECT& rect, const EdgeColours& colours) {
  const LONG l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // Shadows first, so that the light lines own the top-right and bottom-left corners.
  FillRect(picture, RECT{l, b - 1, r, b}, colours.outerShadow);
  FillRect(picture, RECT{r - 1, t, r, b}, colours.outerShadow);
  FillRect(picture, RECT{l + 1, b - 2, r - 1, b - 1}, colours.innerShadow);
  FillRect(picture, RECT{r - 2, t + 1, r - 1, b - 1}, colours.innerShadow);
  // The light lines stop one pixel short of the shadows: in a rect from 0 to 10 the top line
  // covers columns 0 to 8, and column 9 stays outerShadow.
  FillRect(picture, RECT{l, t, r - 1, t + 1}, colours.outer);
  FillRect(picture, RECT{l, t, l + 1, b - 1}, colours.outer);
  FillRect(picture, RECT{l + 1, t + 1, r - 2, t + 2}, colours.inner);
  FillRect(picture, RECT{l + 1, t + 1, l + 2, b - 2}, colours.inner);
}
