// Private to platform/gdi32: a device-independent bitmap's description, read from the bytes of
// a BITMAPINFO without trusting them.
//
// The header comes in two families: BITMAPCOREHEADER (12 bytes, RGBTRIPLE colour table) and
// BITMAPINFOHEADER with its longer forms (40, 52, 56, 108 and 124 bytes; the longer ones carry
// the bit-field masks inside, a 40-byte one has them right after it). The colour table follows
// the header and masks. Fields are read byte by byte: the header may sit at any address (a BMP
// file's starts at offset 14).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi32/gdi32.h"

// One colour channel of a 16- or 32-bit pixel.
struct ChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;  // position of the mask's lowest bit
  int bits = 0;   // width of the mask from that bit
};

constexpr int kMaxPaletteEntries = 256;

struct DibFormat {
  std::int64_t width = 0;   // pixels, above 0
  std::int64_t height = 0;  // rows, above 0
  bool topDown = false;     // the first row in memory is the top one
  int bitCount = 0;         // 1, 4, 8, 16, 24 or 32
  DWORD compression = 0;    // BI_RGB, BI_RLE8, BI_RLE4 or BI_BITFIELDS
  std::uint64_t strideBytes = 0;  // one uncompressed row, padded to a multiple of 4
  ChannelMask red, green, blue;   // BI_BITFIELDS, and 16-bit BI_RGB (5-5-5)
  // 0x00RRGGBB for each pixel value of 8 bits or less; values the table lacks are black.
  std::uint32_t palette[kMaxPaletteEntries] = {};
  // Bytes of header and masks, and of header, masks and the colour table the header declares:
  // where the colour table and, in the classic file layout, the pixels begin.
  std::uint64_t headerAndMasksBytes = 0;
  std::uint64_t declaredLayoutBytes = 0;

  // The row in memory that holds image row `top`, counted from the top.
  std::int64_t MemoryRow(std::int64_t top) const { return topDown ? top : height - 1 - top; }
  bool IsRunLength() const { return compression == BI_RLE8 || compression == BI_RLE4; }
};

// Fills `format` from the `infoBytes` bytes at `info`; reads nothing past them. False when they
// hold no header this layer draws: an unknown header size, a header cut short, a width or
// height of 0, a top-down run-length image, or a bit count and compression that do not go
// together. A colour table cut short leaves the missing entries black.
bool ReadDibFormat(const void* info, std::size_t infoBytes, DibFormat* format);
