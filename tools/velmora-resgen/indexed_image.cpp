// IndexedImage: drawing and BMP encoding.
#include "indexed_image.h"

#include <utility>

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::int32_t kPixelsPerMetre = 2835;  // 72 dots per inch

// BMP fields are little-endian, so the low byte goes first; bits above the sixteenth are dropped.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace

IndexedImage::IndexedImage(int width, int height, std::vector<Rgb> palette)
    : width_(width), height_(height), palette_(std::move(palette)),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

void IndexedImage::Set(int x, int y, std::uint8_t index) {
  // Fill and Outline rely on this test for clipping, so a shape may hang over an edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = index;
}

// A rectangle whose right is not beyond its left, or whose bottom is not below its top, draws
// nothing.
void IndexedImage::Fill(const PixelRect& rect, std::uint8_t index) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) Set(x, y, index);
  }
}

// The far edges are exclusive, hence the - 1: {0, 0, 4, 4} colours rows 0 and 3 and columns 0 and
// 3. The corners are set twice, with the same index.
void IndexedImage::Outline(const PixelRect& rect, std::uint8_t index) {
  Fill({rect.left, rect.top, rect.right, rect.top + 1}, index);
  Fill({rect.left, rect.bottom - 1, rect.right, rect.bottom}, index);
  Fill({rect.left, rect.top, rect.left + 1, rect.bottom}, index);
  Fill({rect.right - 1, rect.top, rect.right, rect.bottom}, index);
}

std::vector<std::uint8_t> IndexedImage::EncodeBmp() const {
  const auto colours = static_cast<std::uint32_t>(palette_.size());
  // BMP rows take a multiple of four bytes: a width of 30 gives 32, and 452 stays 452.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width_) + 3) / 4 * 4;
  // Must match what is written before the pixels: with five colours, 14 + 40 + 20 = 74.
  const std::uint32_t pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + 4 * colours;
  const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(height_);
  std::vector<std::uint8_t> out;
  out.reserve(pixelOffset + imageBytes);

  out.push_back('B');
  out.push_back('M');
  PutU32(out, pixelOffset + imageBytes);
  PutU32(out, 0);  // reserved
  PutU32(out, pixelOffset);

  PutU32(out, kInfoHeaderBytes);
  PutU32(out, static_cast<std::uint32_t>(width_));
  PutU32(out, static_cast<std::uint32_t>(height_));  // positive: bottom row first
  PutU16(out, 1);                                    // planes
  PutU16(out, 8);                                    // bits per pixel
  PutU32(out, 0);                                    // BI_RGB
  PutU32(out, imageBytes);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, kPixelsPerMetre);
  // Colours in the table, then how many of them are important: all. The first count must equal the
  // entries written below, or a reader would misplace the table's end.
  PutU32(out, colours);
  PutU32(out, colours);

  for (const Rgb& colour : palette_) {
    // Table entries are stored blue first, with a fourth byte that stays zero.
    out.insert(out.end(), {colour.blue, colour.green, colour.red, 0});
  }
  // The positive height in the header promises the bottom row first, while pixels_ starts at the
  // top, so the rows are walked backwards.
  for (int y = height_ - 1; y >= 0; --y) {
    const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    out.insert(out.end(), row, row + width_);
    // Pads the row to the stride; nothing is added when the width is already a multiple of four.
    out.resize(out.size() + (stride - static_cast<std::uint32_t>(width_)), 0);
  }
  return out;
}
