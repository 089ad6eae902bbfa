// The image formats the decoder knows, one entry each: how its content is recognised, where
// its header gives the picture's size, how many pixels one byte of the file can stand for,
// and which of the picture module's decoders takes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/windowscodecs/picture_module.h"

struct ImageSize {
  std::uint32_t width;   // pixels
  std::uint32_t height;  // pixels
  // Whether the file's bytes can stand for that many pixels in the format's coding; true for
  // formats whose coding sets no bound (JPEG, WebP: only kImageFileMaxPixels bounds them).
  bool justified;
};

struct ImageFormat {
  ImageCoding coding;
  bool (*Matches)(const std::uint8_t* file, std::size_t bytes);
  // False when the header is cut short or gives no size; the size then is not set.
  bool (*ReadSize)(const std::uint8_t* file, std::size_t bytes, ImageSize* size);
};

// The format whose content the file has, or null. Formats with a signature are tried first.
const ImageFormat* FindImageFormat(const std::uint8_t* file, std::size_t bytes);
