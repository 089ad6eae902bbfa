// Icon 103: the player's look at 32 × 32 — four lanes, alternate ones dark grey, one note of
// each sprite colour falling towards a green judge line; and the same drawing at the sizes of
// the desktop's icon theme.
#include <algorithm>

#include "pictures.h"

namespace {

enum Colour : std::uint8_t { kBlack, kGrey, kDarkGrey, kGreen, kWhite, kYellow, kRed, kBlue };

const std::vector<Rgb> kPalette = {
    {0, 0, 0}, {128, 128, 128}, {45, 45, 45}, {0, 255, 0}, {255, 255, 255}, {255, 255, 0}, {255, 0, 0}, {0, 0, 255},
};

constexpr int kSize = 32;

struct Shape {
  PixelRect rect;
  std::uint8_t colour;
};

// Drawn in order, later shapes over earlier ones.
const Shape kShapes[] = {
    {{10, 0, 16, 32}, kDarkGrey}, {{24, 0, 30, 32}, kDarkGrey},                            // lanes 2 and 4
    {{2, 0, 3, 32}, kGrey},       {{9, 0, 10, 32}, kGrey},     {{16, 0, 17, 32}, kGrey},   // lane lines
    {{23, 0, 24, 32}, kGrey},     {{30, 0, 31, 32}, kGrey},
    {{2, 26, 31, 27}, kGreen},    {{2, 28, 31, 29}, kGreen},                               // judge line
    {{10, 27, 16, 28}, kBlack},   {{24, 27, 30, 28}, kBlack},
    {{3, 5, 9, 9}, kGrey},        {{4, 6, 8, 8}, kWhite},                                  // notes
    {{10, 13, 16, 17}, kGrey},    {{11, 14, 15, 16}, kYellow},
    {{17, 19, 23, 23}, kGrey},    {{18, 20, 22, 22}, kRed},
    {{24, 9, 30, 13}, kGrey},     {{25, 10, 29, 12}, kBlue},
};

// An edge of the 32-pixel drawing at `size` pixels, rounded to the nearest pixel.
int ScaleEdge(int edge, int size) { return (edge * size + kSize / 2) / kSize; }

}  // namespace

IndexedImage MakeIcon() { return MakeIconAt(kSize); }

// Every shape keeps at least one pixel each way, so the lane lines survive at 16 × 16.
IndexedImage MakeIconAt(int size) {
  IndexedImage icon(size, size, kPalette);
  for (const Shape& shape : kShapes) {
    const int left = ScaleEdge(shape.rect.left, size);
    const int top = ScaleEdge(shape.rect.top, size);
    const int right = std::max(left + 1, ScaleEdge(shape.rect.right, size));
    const int bottom = std::max(top + 1, ScaleEdge(shape.rect.bottom, size));
    icon.Fill({left, top, right, bottom}, shape.colour);
  }
  return icon;
}
