/*
 * Carries pictures between memory and PNG files through libpng, and puts the difference between
 * two of them into words. WritePng stores 8-bit RGB without alpha; ReadPng converts other PNG
 * kinds to the same layout, so ComparePixels sees plain colours however a file was stored. On a
 * libpng error control jumps back to the setjmp in WritePng or ReadPng, which frees the libpng
 * structs and returns false.
 */
#include "tests/support/png_image.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <sstream>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool WritePng(const std::string& path, const PixelImage& image) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Built before setjmp, so that an error jump out of a later libpng call does not pass over its
  // destructor.
  std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The top byte of the pixel is not stored: 0x00123456 becomes the bytes 12 34 56 in hex.
      const std::uint32_t p = image.at(x, y);
      row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool ReadPng(const std::string& path, PixelImage& image) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // Together these reduce 16-bit, palette, gray and alpha pictures to three 8-bit channels; alpha
  // is dropped, not blended. They must be set before png_read_update_info, so that
  // png_get_rowbytes gives the size of the converted row.
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < image.width; ++x) {
      image.pixels[static_cast<size_t>(y) * image.width + x] =
          (static_cast<std::uint32_t>(row[x * 3]) << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::string ComparePixels(const PixelImage& expected, const PixelImage& actual) {
  // Checked first because the loops below index both images by the expected size.
  if (expected.width != actual.width || expected.height != actual.height) {
    std::ostringstream out;
    out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
        << expected.height;
    return out.str();
  }
  long differing = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.at(x, y) == actual.at(x, y)) continue;
      if (differing++ == 0) firstX = x, firstY = y;
    }
  }
  if (differing == 0) return "";
  std::ostringstream out;
  // The coordinates go out before std::hex, which stays in force for both colours. Leading zeros
  // are not printed, so 0x0000000A shows as 0xa.
  out << differing << " pixels differ; first at (" << firstX << ", " << firstY << "): 0x" << std::hex
      << actual.at(firstX, firstY) << ", expected 0x" << expected.at(firstX, firstY);
  return out.str();
}
