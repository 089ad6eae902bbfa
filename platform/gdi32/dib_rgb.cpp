// BI_RGB rows: palette indices of 1, 4 and 8 bits, and 24- and 32-bit blue-green-red pixels.
#include "platform/gdi32/dib_decode_private.h"

namespace {

// Decodes sampled pixels of uncompressed rows: RgbRowGather picks one gatherer by bit count, and
// the caller runs it on a row with the columns it wants. Indexed pixels go through the format's
// palette, 24- and 32-bit ones are assembled from their bytes, and 16-bit ones are left to the
// bit-field decoder.
void GatherIndexed1(const DibFormat& format, const std::uint8_t* row, const std::int64_t* columns, std::size_t count,
                    std::uint32_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    // Column 10 is in byte 1, shifted right by 5.
    const std::int64_t x = columns[k];
    out[k] = format.palette[row[x / 8] >> (7 - x % 8) & 1];  // leftmost pixel in the top bit
  }
}

void GatherIndexed4(const DibFormat& format, const std::uint8_t* row, const std::int64_t* columns, std::size_t count,
                    std::uint32_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    const std::int64_t x = columns[k];
    // Two pixels share a byte, the left one in the high half: column 3 is the low half of byte 1.
    const std::uint8_t pair = row[x / 2];
    out[k] = format.palette[x % 2 == 0 ? pair >> 4 : pair & 0x0F];
  }
}

void GatherIndexed8(const DibFormat& format, const std::uint8_t* row, const std::int64_t* columns, std::size_t count,
                    std::uint32_t* out) {
  for (std::size_t k = 0; k < count; ++k) out[k] = format.palette[row[columns[k]]];
}

// Bytes 0x10, 0x20, 0x30 become 0x00302010.
std::uint32_t BgrAt(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

void GatherBgr24(const DibFormat&, const std::uint8_t* row, const std::int64_t* columns, std::size_t count,
                 std::uint32_t* out) {
  for (std::size_t k = 0; k < count; ++k) out[k] = BgrAt(row + 3 * columns[k]);
}

// The fourth byte of a 32-bit BI_RGB pixel is unused.
void GatherBgrx32(const DibFormat&, const std::uint8_t* row, const std::int64_t* columns, std::size_t count,
                  std::uint32_t* out) {
  for (std::size_t k = 0; k < count; ++k) out[k] = BgrAt(row + 4 * columns[k]);
}

}  // namespace

RowGather RgbRowGather(const DibFormat& format) {
  switch (format.bitCount) {
    case 1:
      return GatherIndexed1;
    case 4:
      return GatherIndexed4;
    case 8:
      return GatherIndexed8;
    case 16:
      // Works because ReadInfoHeader has stored the 5-5-5 masks for this case.
      return BitfieldsRowGather(format);
    case 24:
      return GatherBgr24;
    // For a format ReadDibFormat accepted, only 32 bits remain.
    default:
      return GatherBgrx32;
  }
}
