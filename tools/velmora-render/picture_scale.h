// Whole-factor enlargement, nearest neighbour: every pixel becomes a factor × factor block.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/velmora-render/render_output.h"

class PictureScaler {
 public:
  explicit PictureScaler(int factor) : factor_(factor) {}

  // The enlarged picture, valid until the next call; the source itself at factor 1.
  Picture Scale(const Picture& source);

 private:
  int factor_;
  std::vector<std::uint32_t> pixels_;
};
