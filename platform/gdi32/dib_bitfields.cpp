// Pixels of 16 or 32 bits whose red, green and blue channels are selected by masks
// (BI_BITFIELDS, and 16-bit BI_RGB with its 5-5-5 masks).
#include "platform/gdi32/dib_decode_private.h"

namespace {

// A channel widened or narrowed to 8 bits. Narrow channels repeat their bits downwards, so
// the largest value becomes 255 and 0 stays 0 (5 bits: abcde → abcdeabc).
std::uint32_t Channel8(std::uint32_t pixel, const ChannelMask& channel) {
  if (channel.bits == 0) return 0;
  const std::uint32_t value = (pixel & channel.mask) >> channel.shift;
  if (channel.bits >= 8) return value >> (channel.bits - 8);
  std::uint32_t wide = 0;
  for (int at = 8 - channel.bits; at > -channel.bits; at -= channel.bits) {
    wide |= at >= 0 ? value << at : value >> -at;
  }
  return wide & 0xFF;
}

std::uint32_t ColourOf(std::uint32_t pixel, const DibFormat& format) {
  return Channel8(pixel, format.red) << 16 | Channel8(pixel, format.green) << 8 | Channel8(pixel, format.blue);
}

void GatherMasked16(const DibFormat& format, const std::uint8_t* row, const std::int64_t* columns, std::size_t count,
                    std::uint32_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t* p = row + 2 * columns[k];
    out[k] = ColourOf(static_cast<std::uint32_t>(p[0] | p[1] << 8), format);
  }
}

void GatherMasked32(const DibFormat& format, const std::uint8_t* row, const std::int64_t* columns, std::size_t count,
                    std::uint32_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t* p = row + 4 * columns[k];
    const std::uint32_t pixel = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    out[k] = ColourOf(pixel, format);
  }
}

}  // namespace

RowGather BitfieldsRowGather(const DibFormat& format) {
  return format.bitCount == 16 ? GatherMasked16 : GatherMasked32;
}
