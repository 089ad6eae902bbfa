/*
 * Converts a picture two rows at a time, since each chroma row is shared by two luma rows.
 * ToYuv420 lays out the three planes in one buffer and RowPair fills its part of each. The
 * arithmetic is all integer, so equal pixels give equal bytes.
 */
#include "tools/velmora-render/yuv_picture.h"

namespace {

// The BT.601 limited-range matrix in 8.8 fixed point, the one ffmpeg applies by default.
constexpr int kRound = 128;

inline std::uint8_t Luma(std::uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  // The weights add up to 220, so white gives (56100 + 128) >> 8 = 219, plus 16 = 235, and black
  // gives 16.
  return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + kRound) >> 8) + 16);
}

// r, g and b are sums over four pixels.
inline std::uint8_t ChromaU(int r, int g, int b) {
  // The shift by 10 removes the 8 fraction bits and divides the four-pixel sum by 4; 4 * kRound is
  // half of 1024. The weights cancel for greys, which give 128, while pure blue gives 112 + 128 =
  // 240.
  return static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 4 * kRound) >> 10) + 128);
}
inline std::uint8_t ChromaV(int r, int g, int b) {
  return static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 4 * kRound) >> 10) + 128);
}

// Two rows of pixels into two rows of luma and one of each chroma plane.
void RowPair(const std::uint32_t* __restrict top, const std::uint32_t* __restrict bottom, int width,
             std::uint8_t* __restrict yTop, std::uint8_t* __restrict yBottom, std::uint8_t* __restrict u,
             std::uint8_t* __restrict v) {
  for (int x = 0; x < width; ++x) {
    yTop[x] = Luma(top[x]);
    yBottom[x] = Luma(bottom[x]);
  }
  for (int x = 0; x < width / 2; ++x) {
    const std::uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
    const int r = static_cast<int>(((a >> 16) & 0xFF) + ((b >> 16) & 0xFF) + ((c >> 16) & 0xFF) + ((d >> 16) & 0xFF));
    const int g = static_cast<int>(((a >> 8) & 0xFF) + ((b >> 8) & 0xFF) + ((c >> 8) & 0xFF) + ((d >> 8) & 0xFF));
    const int bl = static_cast<int>((a & 0xFF) + (b & 0xFF) + (c & 0xFF) + (d & 0xFF));
    u[x] = ChromaU(r, g, bl);
    v[x] = ChromaV(r, g, bl);
  }
}

}  // namespace

void ToYuv420(const Picture& picture, std::vector<std::uint8_t>* planes) {
  const int w = picture.width, h = picture.height;
  const std::size_t lumaBytes = static_cast<std::size_t>(w) * h;
  planes->resize(lumaBytes * 3 / 2);
  std::uint8_t* y = planes->data();
  // For a 4 × 2 picture, Y takes bytes 0 to 7, U 8 and 9, and V 10 and 11.
  std::uint8_t* u = y + lumaBytes;
  std::uint8_t* v = u + lumaBytes / 4;
  for (int row = 0; row < h; row += 2) {
    const std::uint32_t* top = picture.pixels + static_cast<std::size_t>(row) * picture.pitchPixels;
    const std::size_t chroma = static_cast<std::size_t>(row / 2) * (w / 2);
    // Source rows are pitchPixels apart, but the planes are packed at the picture's width, so the
    // two steps must not be mixed.
    RowPair(top, top + picture.pitchPixels, w, y + static_cast<std::size_t>(row) * w,
            y + static_cast<std::size_t>(row + 1) * w, u + chroma, v + chroma);
  }
}
