/*
 * Enlarges a picture by widening each source row once into a buffer kept between calls, then
 * copying that row down to fill its block.
 */
#include "tools/velmora-render/picture_scale.h"

#include <algorithm>

Picture PictureScaler::Scale(const Picture& source) {
  // At factor 1 the result borrows the caller's pixels and pitch, and the buffer stays untouched.
  if (factor_ == 1) return source;
  const int width = source.width * factor_;
  const int height = source.height * factor_;
  pixels_.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < source.height; ++y) {
    const std::uint32_t* in = source.pixels + static_cast<std::size_t>(y) * source.pitchPixels;
    std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(y) * factor_ * width;
    for (int x = 0; x < source.width; ++x) std::fill_n(out + x * factor_, factor_, in[x]);
    for (int copy = 1; copy < factor_; ++copy) std::copy_n(out, width, out + copy * width);
  }
  return Picture{pixels_.data(), width, height, width};
}
