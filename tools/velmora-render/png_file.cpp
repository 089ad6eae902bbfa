/*
 * Writes one picture to a file through libpng, unpacking each 32-bit pixel into one reused row
 * buffer. The file and that buffer belong to the outer function, so an error jump inside libpng
 * leaves both to be closed and freed there.
 */
#include "tools/velmora-render/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "tools/velmora-render/temp_output.h"

namespace {

// libpng reports errors by longjmp; nothing with a destructor lives across the setjmp.
bool WriteRows(std::FILE* file, const Picture& picture, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  // A null info stops the test before png_jmpbuf is given a null png. A later libpng error comes
  // back here with a nonzero value, and both structures are destroyed.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Frames come by the thousand: fast compression, one cheap filter.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint32_t* source = picture.pixels + static_cast<std::size_t>(y) * picture.pitchPixels;
    for (int x = 0; x < picture.width; ++x) {
      // The cast keeps the low byte of each shift, so 0x00123456 gives 0x12, 0x34, 0x56.
      row[x * 3 + 0] = static_cast<png_byte>(source[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(source[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(source[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngFile(const std::string& path, const Picture& picture, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = PathError(path, errno);
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
  const bool written = WriteRows(file, picture, row);
  // Closing flushes the last buffered bytes, so a full disk may show only here.
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  *error = path + ": cannot write the picture";
  return false;
}
