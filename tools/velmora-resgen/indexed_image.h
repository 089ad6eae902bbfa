// A picture of 8-bit palette indices, drawn with filled rectangles and single pixels and
// written as an 8-bit BMP file (40-byte header, one colour table entry per palette colour,
// rows bottom-up) or as a PNG file with a palette.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// Pixels [left, right) × [top, bottom).
struct PixelRect {
  int left;
  int top;
  int right;
  int bottom;
};

class IndexedImage {
 public:
  // Every pixel starts as palette index 0.
  IndexedImage(int width, int height, std::vector<Rgb> palette);

  int width() const { return width_; }
  int height() const { return height_; }

  // Pixels outside the picture are ignored.
  void Set(int x, int y, std::uint8_t index);
  void Fill(const PixelRect& rect, std::uint8_t index);
  // The one-pixel border just inside `rect`.
  void Outline(const PixelRect& rect, std::uint8_t index);

  std::vector<std::uint8_t> EncodeBmp() const;
  // Empty when libpng fails.
  std::vector<std::uint8_t> EncodePng() const;

 private:
  int width_;
  int height_;
  std::vector<Rgb> palette_;
  std::vector<std::uint8_t> pixels_;  // top row first
};
