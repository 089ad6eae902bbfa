// IndexedImage as a PNG file with a palette, through libpng, for the desktop's icon theme.
#include <png.h>

#include "indexed_image.h"

namespace {

// libpng hands over the file in pieces; the I/O pointer is the vector given to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Has to exist although there is nothing to flush: given null, libpng would use its default, which
// treats the I/O pointer as a FILE.
void Flush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> IndexedImage::EncodePng() const {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, which then returns non-zero. A failed
  // creation takes the same path, skipping setjmp.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, &AppendBytes, &Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (const Rgb& c : palette_) colours.push_back({c.red, c.green, c.blue});
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  std::vector<png_bytep> rows;
  for (int y = 0; y < height_; ++y) {
    // The rows point straight into pixels_ without a copy; the cast only satisfies libpng's
    // non-const row type.
    rows.push_back(const_cast<png_bytep>(&pixels_[static_cast<std::size_t>(y) * width_]));
  }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}
