// Reading a DIB header, its masks and its colour table into a DibFormat.
#include "platform/gdi32/dib_format_private.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

// Turns the bytes of a bitmap header, its channel masks and its colour table into a DibFormat.
// ReadDibFormat clears the result, checks the declared header size against the bytes present and
// hands over to the core or the info reader; the row stride comes last, from the width and bit
// count they stored. Each reader rejects what the decoders cannot draw before it touches the
// colour table. The size checks must run first, because the field reads use fixed offsets without
// checking bounds themselves.
constexpr std::size_t kCoreHeaderBytes = 12;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kMasksBytes = 12;  // red, green and blue masks

// The header sizes drawn; all but the 12-byte one are BITMAPINFOHEADER and its longer forms.
constexpr DWORD kHeaderSizes[] = {kCoreHeaderBytes, kInfoHeaderBytes, 52, 56, 108, 124};

struct Encoding {
  int bitCount;
  DWORD compression;
};

// Pairs allowed in the 40-byte and longer headers. A bit count is accepted only together with its
// compression, so 24 bits with BI_BITFIELDS fails although each value occurs here.
constexpr Encoding kInfoEncodings[] = {
    {1, BI_RGB},  {4, BI_RGB},  {8, BI_RGB},        {16, BI_RGB},       {24, BI_RGB},
    {32, BI_RGB}, {8, BI_RLE8}, {4, BI_RLE4}, {16, BI_BITFIELDS}, {32, BI_BITFIELDS},
};
constexpr int kCoreBitCounts[] = {1, 4, 8, 24};

// The masks 16-bit BI_RGB pixels have: 5-5-5, top bit unused.
constexpr std::uint32_t kRgb555[] = {0x7C00, 0x03E0, 0x001F};

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool IsKnownHeaderSize(DWORD size) {
  return std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), size) != std::end(kHeaderSizes);
}

bool IsInfoEncoding(int bitCount, DWORD compression) {
  return std::any_of(std::begin(kInfoEncodings), std::end(kInfoEncodings),
                     [&](const Encoding& e) { return e.bitCount == bitCount && e.compression == compression; });
}

// Example: 0x03E0 gives shift 5 and bits 5. A zero mask returns early with bits 0, as the search
// for its lowest set bit would never end. Bits runs up to the highest set bit, so gaps inside a
// mask count as part of its width.
ChannelMask MakeChannelMask(std::uint32_t mask) {
  ChannelMask channel;
  channel.mask = mask;
  if (mask == 0) return channel;
  while ((mask >> channel.shift & 1u) == 0) ++channel.shift;
  for (std::uint32_t rest = mask >> channel.shift; rest != 0; rest >>= 1) ++channel.bits;
  return channel;
}

void SetMasks(DibFormat* format, const std::uint32_t masks[3]) {
  format->red = MakeChannelMask(masks[0]);
  format->green = MakeChannelMask(masks[1]);
  format->blue = MakeChannelMask(masks[2]);
}

// Reads up to `entries` colours of `entryBytes` each (blue, green, red first) from `table`,
// stopping where the bytes end.
void ReadPalette(const std::uint8_t* table, std::uint64_t tableBytes, std::uint64_t entries, std::uint64_t entryBytes,
                 DibFormat* format) {
  // The division drops a partial last entry: 10 bytes of 3-byte colours give 3. Callers pass at
  // most 256 entries, which keeps the writes inside the palette.
  const std::uint64_t present = std::min(entries, tableBytes / entryBytes);
  for (std::uint64_t i = 0; i < present; ++i) {
    const std::uint8_t* entry = table + i * entryBytes;
    format->palette[i] = static_cast<std::uint32_t>(entry[2]) << 16 | static_cast<std::uint32_t>(entry[1]) << 8 | entry[0];
  }
}

// Rounds the row's bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so 16 bytes.
// The 64-bit product cannot overflow for the widths the readers accept.
std::uint64_t StrideBytes(std::int64_t width, int bitCount) {
  return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

// Width and height are unsigned 16-bit fields here, so there is no top-down form.
bool ReadCoreHeader(const std::uint8_t* header, std::size_t infoBytes, DibFormat* format) {
  format->width = ReadU16(header + 4);
  format->height = ReadU16(header + 6);
  format->bitCount = ReadU16(header + 10);
  format->compression = BI_RGB;
  if (format->width == 0 || format->height == 0) return false;
  if (std::find(std::begin(kCoreBitCounts), std::end(kCoreBitCounts), format->bitCount) == std::end(kCoreBitCounts))
    return false;
  constexpr std::uint64_t kTripleBytes = 3;
  // The table size follows from the bit count alone: 8 bits mean 256 triples, so the declared
  // layout is 12 + 768 = 780 bytes. 24-bit images have no table.
  const std::uint64_t entries = format->bitCount <= 8 ? 1u << format->bitCount : 0;
  format->headerAndMasksBytes = kCoreHeaderBytes;
  format->declaredLayoutBytes = kCoreHeaderBytes + entries * kTripleBytes;
  ReadPalette(header + kCoreHeaderBytes, infoBytes - kCoreHeaderBytes, entries, kTripleBytes, format);
  return true;
}

// The masks of a BI_BITFIELDS image: inside the longer headers, else right after a 40-byte
// one. False when they lie past the bytes.
bool ReadBitfieldMasks(const std::uint8_t* header, DWORD headerSize, std::size_t infoBytes, DibFormat* format) {
  // Only the 40-byte header needs this check and the larger offset. The longer ones have at least
  // 52 bytes, already known to be present, and so cover the masks at 40 to 51.
  if (headerSize == kInfoHeaderBytes) {
    if (infoBytes < kInfoHeaderBytes + kMasksBytes) return false;
    format->headerAndMasksBytes += kMasksBytes;
  }
  const std::uint32_t masks[3] = {ReadU32(header + 40), ReadU32(header + 44), ReadU32(header + 48)};
  SetMasks(format, masks);
  return true;
}

bool ReadInfoHeader(const std::uint8_t* header, DWORD headerSize, std::size_t infoBytes, DibFormat* format) {
  const std::int32_t width = static_cast<std::int32_t>(ReadU32(header + 4));
  const std::int32_t height = static_cast<std::int32_t>(ReadU32(header + 8));
  format->bitCount = ReadU16(header + 14);
  format->compression = ReadU32(header + 16);
  const std::uint32_t coloursUsed = ReadU32(header + 32);
  // Height is signed, its sign giving the row order: -480 becomes 480 rows, top-down. INT_MIN is
  // refused, as its magnitude does not fit an int.
  if (width <= 0 || height == 0 || height == INT_MIN) return false;
  if (!IsInfoEncoding(format->bitCount, format->compression)) return false;
  format->width = width;
  format->height = height < 0 ? -static_cast<std::int64_t>(height) : height;
  format->topDown = height < 0;
  if (format->topDown && format->IsRunLength()) return false;  // run-length images are bottom-up only

  format->headerAndMasksBytes = headerSize;
  if (format->compression == BI_BITFIELDS) {
    if (!ReadBitfieldMasks(header, headerSize, infoBytes, format)) return false;
  } else if (format->bitCount == 16) {
    SetMasks(format, kRgb555);
  }
  // A table of 8 bits or less holds `coloursUsed` entries, all of them when that is 0; pixel
  // values past 2^bitCount cannot occur, so no more are read.
  constexpr std::uint64_t kQuadBytes = 4;
  const std::uint64_t possible = format->bitCount <= 8 ? 1u << format->bitCount : 0;
  // With 8 bits, a count of 0 declares 256 entries, and a count of 300 declares 300 of which 256
  // are read. With 24 bits, a count of 10 still adds 40 bytes to the layout though no colour is
  // read.
  const std::uint64_t declared = coloursUsed != 0 || possible == 0 ? coloursUsed : possible;
  format->declaredLayoutBytes = format->headerAndMasksBytes + declared * kQuadBytes;
  // The subtraction cannot wrap: the header and any masks after it were checked against infoBytes
  // above.
  ReadPalette(header + format->headerAndMasksBytes, infoBytes - format->headerAndMasksBytes,
              std::min(declared, possible), kQuadBytes, format);
  return true;
}

}  // namespace

bool ReadDibFormat(const void* info, std::size_t infoBytes, DibFormat* format) {
  *format = DibFormat{};
  if (info == nullptr || infoBytes < sizeof(DWORD)) return false;
  const auto* header = static_cast<const std::uint8_t*>(info);
  const DWORD headerSize = ReadU32(header);
  // From here on every fixed field of the chosen header lies inside the bytes.
  if (!IsKnownHeaderSize(headerSize) || infoBytes < headerSize) return false;
  const bool read = headerSize == kCoreHeaderBytes ? ReadCoreHeader(header, infoBytes, format)
                                                   : ReadInfoHeader(header, headerSize, infoBytes, format);
  if (!read) return false;
  format->strideBytes = StrideBytes(format->width, format->bitCount);
  return true;
}
