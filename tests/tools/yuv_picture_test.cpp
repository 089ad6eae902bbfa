// The YUV 4:2:0 conversion of video frames, against the BT.601 formulas evaluated one pixel at a
// time: extreme colours (the largest sums), a width that leaves a remainder after whole vector
// blocks, and rows farther apart than the picture is wide.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/velmora-render/yuv_picture.h"

namespace {

int R(std::uint32_t p) { return (p >> 16) & 0xFF; }
int G(std::uint32_t p) { return (p >> 8) & 0xFF; }
int B(std::uint32_t p) { return p & 0xFF; }

// The planes as the formulas give them, each chroma sample from the sums over its 2 × 2 pixels.
std::vector<std::uint8_t> Expected(const Picture& picture) {
  const int w = picture.width, h = picture.height;
  std::vector<std::uint8_t> y, u, v;
  const auto at = [&](int x, int row) { return picture.pixels[row * picture.pitchPixels + x]; };
  for (int row = 0; row < h; ++row) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = at(x, row);
      y.push_back(static_cast<std::uint8_t>(((66 * R(p) + 129 * G(p) + 25 * B(p) + 128) >> 8) + 16));
    }
  }
  for (int row = 0; row < h; row += 2) {
    for (int x = 0; x < w; x += 2) {
      int r = 0, g = 0, b = 0;
      for (const std::uint32_t p : {at(x, row), at(x + 1, row), at(x, row + 1), at(x + 1, row + 1)}) {
        r += R(p);
        g += G(p);
        b += B(p);
      }
      u.push_back(static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128));
      v.push_back(static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128));
    }
  }
  y.insert(y.end(), u.begin(), u.end());
  y.insert(y.end(), v.begin(), v.end());
  return y;
}

TEST(YuvPicture, EveryPlaneFollowsTheFormulas) {
  std::uint32_t seed = 12345;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const struct {
    const char* name;
    int width, height, pitch;
    std::uint32_t (*pixel)(int x, int y, std::uint32_t noise);
  } cases[] = {
      {"white", 452, 4, 452, [](int, int, std::uint32_t) { return 0x00FFFFFFu; }},
      {"black", 452, 4, 452, [](int, int, std::uint32_t) { return 0u; }},
      {"primaries and white", 16, 2, 16,
       [](int x, int, std::uint32_t) {
         const std::uint32_t colours[] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu};
         return colours[x % 4];
       }},
      {"noise, a width of 38", 38, 6, 38, [](int, int, std::uint32_t noise) { return noise & 0x00FFFFFFu; }},
      {"noise, rows 50 apart", 38, 6, 50, [](int, int, std::uint32_t noise) { return noise & 0x00FFFFFFu; }},
      {"noise with the top byte set", 40, 2, 40, [](int, int, std::uint32_t noise) { return noise | 0xFF000000u; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.pitch) * c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.pitch; ++x) pixels[y * c.pitch + x] = c.pixel(x, y, random());
    const Picture picture{pixels.data(), c.width, c.height, c.pitch};
    std::vector<std::uint8_t> planes;
    ToYuv420(picture, &planes);
    EXPECT_EQ(planes, Expected(picture));
  }
}

}  // namespace
