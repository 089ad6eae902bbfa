// The image formats the decoder knows, one entry each: how its content is recognised, where
// its header gives the picture's size, how many pixels one byte of the file can stand for,
// and SDL2_image's loader for it.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_RWops;
struct SDL_Surface;

struct ImageSize {
  std::uint32_t width;   // pixels
  std::uint32_t height;  // pixels
  // Whether the file's bytes can stand for that many pixels in the format's coding; true for
  // formats whose coding sets no bound (JPEG, WebP: only kImageFileMaxPixels bounds them).
  bool justified;
};

struct ImageFormat {
  // That format's own loader: SDL2_image's typed loader would still follow another format's
  // content test (a WebP file with "<svg" in its first bytes went to the SVG parser).
  SDL_Surface* (*Load)(SDL_RWops* source);
  bool (*Matches)(const std::uint8_t* file, std::size_t bytes);
  // False when the header is cut short or gives no size; the size then is not set.
  bool (*ReadSize)(const std::uint8_t* file, std::size_t bytes, ImageSize* size);
};

// The format whose content the file has, or null. Formats with a signature are tried first.
const ImageFormat* FindImageFormat(const std::uint8_t* file, std::size_t bytes);
