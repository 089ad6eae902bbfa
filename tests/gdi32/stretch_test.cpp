// Where StretchDIBits puts pixels: the source rectangle's row numbering, the nearest-pixel
// stretch and the clipping, each for the row decoder (uncompressed) and the run decoder (RLE8),
// which place pixels by different routes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gdi32/bmp_builder.h"

namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// A picture whose every pixel says where it is: red x, green y (top-based), blue 0x5A. Small
// enough for 8-bit layouts when it has at most 256 pixels.
Picture Numbered(int width, int height) {
  Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels.push_back(static_cast<std::uint32_t>(x << 16 | y << 8 | 0x5A));
  }
  return picture;
}

const BmpLayout kRows8 = {40, 8, BI_RGB, false, {}};
const BmpLayout kRuns8 = {40, 8, BI_RLE8, false, {}};
const BmpLayout kRows24 = {40, 24, BI_RGB, false, {}};
const BmpLayout kRows24TopDown = {40, 24, BI_RGB, true, {}};

TEST(StretchDIBitsRows, SourceRowsCountFromTheBottomOfABottomUpImage) {
  // Height 300: rows 44 to 300 in the call's numbering are the image's top 256 rows.
  Picture tall{2, 300, {}};
  for (int y = 0; y < 300; ++y) tall.pixels.insert(tall.pixels.end(), 2, static_cast<std::uint32_t>(y));
  const struct {
    const char* name;
    const BmpLayout& layout;
    int firstRowShown;  // top-based image row that lands on destination row 0
  } kCases[] = {{"bottom-up", kRows24, 0}, {"top-down", kRows24TopDown, 44}};
  for (const auto& c : kCases) {
    Canvas canvas(2, 256, kUntouched);
    EXPECT_EQ(DrawFile(canvas.dc(), BuildBmp(tall, c.layout), 0, 0, 2, 256, 0, 44, 2, 256), 256) << c.name;
    for (int y = 0; y < 256; ++y) {
      ASSERT_EQ(canvas.At(1, y), static_cast<std::uint32_t>(c.firstRowShown + y)) << c.name << ", destination row " << y;
    }
  }
}

// The source column each destination column shows, from a one-row picture.
std::vector<int> ColumnsShown(const BmpLayout& layout, int sourceWidth, int destinationWidth) {
  Canvas canvas(destinationWidth, 1, kUntouched);
  DrawFile(canvas.dc(), BuildBmp(Numbered(sourceWidth, 1), layout), 0, 0, destinationWidth, 1, 0, 0, sourceWidth, 1);
  std::vector<int> columns;
  for (int x = 0; x < destinationWidth; ++x) columns.push_back(static_cast<int>(canvas.At(x, 0) >> 16));
  return columns;
}

TEST(StretchDIBitsStretch, EachDestinationPixelShowsTheSourcePixelUnderItsCentre) {
  const struct {
    int from;
    int to;
    std::vector<int> columns;
  } kCases[] = {
      {4, 4, {0, 1, 2, 3}},        // equal sizes: 1:1
      {2, 4, {0, 0, 1, 1}},        // doubled
      {4, 2, {1, 3}},              // halved: the second of each pair holds the centre
      {3, 5, {0, 0, 1, 2, 2}},
      {5, 3, {0, 2, 4}},
      {1, 3, {0, 0, 0}},
  };
  for (const BmpLayout& layout : {kRows8, kRuns8}) {
    for (const auto& c : kCases) {
      EXPECT_EQ(ColumnsShown(layout, c.from, c.to), c.columns)
          << c.from << " → " << c.to << " pixels, " << (layout.compression == BI_RLE8 ? "RLE8" : "8 bits");
    }
  }
}

struct Placement {
  const char* name;
  int x, y, w, h;      // destination
  int sx, sy, sw, sh;  // source, rows numbered from the bottom
};

// The picture as a plain per-pixel model of a stretch expects it on a `width` × `height` canvas.
std::vector<std::uint32_t> Expected(const Picture& picture, const Placement& p, int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, kUntouched);
  for (int j = 0; j < p.h; ++j) {
    for (int i = 0; i < p.w; ++i) {
      const int x = p.x + i, y = p.y + j;
      const int sx = p.sx + (2 * i + 1) * p.sw / (2 * p.w);
      const int sy = picture.height - p.sy - p.sh + (2 * j + 1) * p.sh / (2 * p.h);
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      if (sx < 0 || sy < 0 || sx >= picture.width || sy >= picture.height) continue;
      pixels[static_cast<std::size_t>(y) * width + x] = picture.At(sx, sy);
    }
  }
  return pixels;
}

TEST(StretchDIBitsClipping, DrawsOnlyWhereTheDestinationAndTheImageBothAre) {
  const Picture picture = Numbered(12, 10);
  constexpr int kWidth = 16, kHeight = 14;
  const Placement kPlacements[] = {
      {"1:1 inside", 2, 3, 12, 10, 0, 0, 12, 10},
      {"1:1 off the left and top edges", -5, -4, 12, 10, 0, 0, 12, 10},
      {"1:1 off the right and bottom edges", 9, 8, 12, 10, 0, 0, 12, 10},
      {"1:1 wholly off the canvas", 40, 0, 12, 10, 0, 0, 12, 10},
      {"part of the source, numbered from the bottom", 0, 0, 5, 4, 3, 2, 5, 4},
      {"source beyond every edge of the image", 0, 0, 16, 14, -2, -3, 16, 14},
      {"enlarged and off the left edge", -7, 1, 30, 11, 1, 1, 9, 7},
      {"shrunk and off the bottom edge", 4, 9, 7, 8, 0, 0, 12, 10},
  };
  for (const BmpLayout& layout : {kRows8, kRuns8}) {
    const std::string file = BuildBmp(picture, layout);
    for (const Placement& p : kPlacements) {
      Canvas canvas(kWidth, kHeight, kUntouched);
      ASSERT_NE(DrawFile(canvas.dc(), file, p.x, p.y, p.w, p.h, p.sx, p.sy, p.sw, p.sh), GDI_ERROR) << p.name;
      const std::vector<std::uint32_t> expected = Expected(picture, p, kWidth, kHeight);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          ASSERT_EQ(canvas.At(x, y), expected[static_cast<std::size_t>(y) * kWidth + x])
              << p.name << ", " << (layout.compression == BI_RLE8 ? "RLE8" : "8 bits") << ", pixel (" << x << ", "
              << y << ")";
        }
      }
    }
  }
}

TEST(StretchDIBitsClipping, ReturnsTheRowsDrawn) {
  const std::string file = BuildBmp(Numbered(12, 10), kRuns8);
  Canvas canvas(16, 14, kUntouched);
  EXPECT_EQ(DrawFile(canvas.dc(), file, 0, 0, 12, 10, 0, 0, 12, 10), 10);
  EXPECT_EQ(DrawFile(canvas.dc(), file, 0, 9, 12, 10, 0, 0, 12, 10), 5) << "rows below the canvas are not drawn";
  EXPECT_EQ(DrawFile(canvas.dc(), file, 0, 0, 12, 20, 0, 0, 12, 10), 14) << "stretched rows count once each";
  EXPECT_EQ(DrawFile(canvas.dc(), file, 0, 20, 12, 10, 0, 0, 12, 10), 0);
}

// 16- and 32-bit channels of unusual widths still span 0 to 255.
TEST(StretchDIBitsBitfields, ScalesEveryChannelWidthToFullRange) {
  const struct {
    WORD bitCount;
    std::uint32_t masks[3];
    std::uint32_t pixel;
    std::uint32_t colour;
  } kCases[] = {
      {16, {0x0F00, 0x00F0, 0x000F}, 0x0F81, 0xFF8811},        // 4 bits: repeated downwards
      {16, {0xF800, 0x07E0, 0x001F}, 0xFFFF, 0xFFFFFF},        // 5-6-5 white
      {16, {0x8000, 0x0001, 0}, 0x8001, 0xFFFF00},             // one-bit channels; no blue at all
      {32, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FF0101C, 0xFF0107},  // 10 bits: the top 8
      {32, {0xFF000000, 0x00FF0000, 0x0000FF00}, 0x12345678, 0x123456},  // channels in the top bytes
  };
  for (const auto& c : kCases) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 1;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = c.bitCount;
    header.biCompression = BI_BITFIELDS;
    std::string info(reinterpret_cast<const char*>(&header), sizeof header);
    info.append(reinterpret_cast<const char*>(c.masks), sizeof c.masks);
    const std::uint32_t bits = c.pixel;
    Canvas canvas(1, 1, kUntouched);
    ASSERT_EQ(StretchDIBitsBounded(canvas.dc(), 0, 0, 1, 1, 0, 0, 1, 1, &bits, sizeof bits,
                                   reinterpret_cast<const BITMAPINFO*>(info.data()), info.size(), DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(canvas.At(0, 0), c.colour) << std::hex << "pixel 0x" << c.pixel << " with red mask 0x" << c.masks[0];
  }
}

}  // namespace
