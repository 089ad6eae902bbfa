// Reading and writing 32-bit 0x00RRGGBB pictures as PNG files, for golden-picture tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row-major, 0x00RRGGBB

  std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool WritePng(const std::string& path, const PixelImage& image);
bool ReadPng(const std::string& path, PixelImage& image);

// "" when equal, else where and how they first differ, and how many pixels differ.
std::string ComparePixels(const PixelImage& expected, const PixelImage& actual);
