// Test fixtures for the GDI stand-in: pictures, BMP files of every layout the decoder reads
// made from them, ImageMagick's decoding of such a file, and a pixel DC over a canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "tests/support/bmp_fields.h"

// 0x00RRGGBB pixels, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Runs and single pixels of `colours` distinct colours (2 to 16), so that run-length encoders
// have both to write.
Picture IndexedPattern(int width, int height, int colours);
// Every pixel different: red across, green down, blue from both.
Picture Gradient(int width, int height);

struct BmpLayout {
  DWORD headerBytes = 40;  // 12, 40, 108 or 124
  WORD bitCount = 8;
  DWORD compression = BI_RGB;
  bool topDown = false;
  std::uint32_t masks[3] = {};  // red, green, blue, for BI_BITFIELDS
};

// A whole BMP file, file header first. Indexed layouts take the picture's colours, in order of
// first appearance, as the colour table; there must be no more than the bit count allows.
// 16- and 32-bit layouts keep each channel's top bits. RLE layouts use both encoded and
// literal runs and end every row with an end-of-line.
std::string BuildBmp(const Picture& picture, const BmpLayout& layout);

// The pixel offset of a BMP file made by BuildBmp (or any file of the classic layout).
std::uint32_t PixelOffsetOf(const std::string& file);

// ImageMagick's reading of `file`, or an empty picture when it cannot read it.
Picture ReferenceDecode(const std::string& file);

// ImageMagick's writing of the picture as a file of `format` ("png", "jpg", "gif", "tga",
// "webp"), with `options` (one shell word each) before the output; `alpha` is one value per
// pixel, or empty for opaque. Empty when convert fails.
std::string ImageMagickFile(const Picture& picture, const std::vector<std::uint8_t>& alpha, const std::string& format,
                            const std::string& options = "");

// Pixels for a pixel DC, all `fill` at first.
class Canvas {
 public:
  Canvas(int width, int height, std::uint32_t fill);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

 private:
  int width_;
  std::vector<std::uint32_t> pixels_;
  HDC dc_;
};

// Draws a BMP file as CDIB does: header from offset 14, pixels from the file header's offset,
// both bounded by the file's end. Returns StretchDIBitsBounded's result.
int DrawFile(HDC dc, const std::string& file, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
             int hSrc);
