// For tests on an Xvfb display of their own: screenshots of the whole screen through
// ImageMagick's import, read back as pixels, and parts of them.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/png_image.h"

// Reads a binary PPM (P6, maximum 255) as ImageMagick writes it.
inline bool ReadPpm(const std::string& path, PixelImage& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  in.get();
  if (!in || magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0) return false;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (static_cast<std::size_t>(in.gcount()) != rgb.size()) return false;
  image.pixels.resize(rgb.size() / 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
  }
  return true;
}

// The screen of `display`, through a PPM file at `path`.
inline bool Screenshot(const std::string& display, const std::string& path, PixelImage& image) {
  return RunChild({"import", "-display", display, "-window", "root", "-depth", "8", "ppm:" + path}).status == 0 &&
         ReadPpm(path, image);
}

// The width x height pixels of `image` from (left, top), which the caller keeps inside it.
inline PixelImage Crop(const PixelImage& image, int left, int top, int width, int height) {
  PixelImage part;
  part.width = width;
  part.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) part.pixels.push_back(image.at(left + x, top + y));
  }
  return part;
}
