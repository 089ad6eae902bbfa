// The whole screen of an X display, read with ImageMagick's import, for tests of real windows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes per pixel, row by row

  // The pixel at (x, y) as 0x00RRGGBB.
  std::uint32_t At(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

// Reads a binary PPM (P6, maximum 255) as ImageMagick writes it.
inline bool ReadPpm(const std::string& path, Picture* picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> picture->width >> picture->height >> maximum;
  in.get();
  if (!in || magic != "P6" || maximum != 255) return false;
  picture->rgb.resize(static_cast<std::size_t>(picture->width) * picture->height * 3);
  in.read(reinterpret_cast<char*>(picture->rgb.data()), static_cast<std::streamsize>(picture->rgb.size()));
  return static_cast<std::size_t>(in.gcount()) == picture->rgb.size();
}

// `path` is a scratch file for the picture.
inline bool Screenshot(const std::string& display, const std::string& path, Picture* picture) {
  const std::string command = "import -display " + display + " -window root -depth 8 ppm:" + path + " 2>/dev/null";
  return std::system(command.c_str()) == 0 && ReadPpm(path, picture);
}
