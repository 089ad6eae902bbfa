// BMP files byte by byte, for tests and benchmarks, including damaged ones: every header field
// can be set to any value, whatever the pixels that follow. The one writer of BMP files there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kBmpFileHeaderBytes = 14;  // "BM", file size, reserved, pixel offset

struct RawBmpFields {
  std::uint32_t headerBytes = 40;  // 12 writes the old core header; more than 40 pads with zeros
  std::int32_t width = 2;
  std::int32_t height = 2;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t colourCount = 0;  // the header's field (not written for the core header)
  std::string headerTail;         // the header's bytes after its 40 of fields (masks of a V4 or V5 header)
  std::string masks;              // written right after the header (BI_BITFIELDS)
  std::string table;              // the colour table as written
  std::int64_t pixelOffset = -1;  // the file header's field; -1: where the pixels are written
  std::string gap;                // bytes between the table and the pixels
  std::string pixels;
};

inline void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string MakeBmp(const RawBmpFields& fields) {
  std::string header;
  PutLe(header, fields.headerBytes, 4);
  if (fields.headerBytes == 12) {
    PutLe(header, static_cast<std::uint16_t>(fields.width), 2);
    PutLe(header, static_cast<std::uint16_t>(fields.height), 2);
    PutLe(header, 1, 2);
    PutLe(header, fields.bitCount, 2);
  } else {
    PutLe(header, static_cast<std::uint32_t>(fields.width), 4);
    PutLe(header, static_cast<std::uint32_t>(fields.height), 4);
    PutLe(header, 1, 2);
    PutLe(header, fields.bitCount, 2);
    PutLe(header, fields.compression, 4);
    PutLe(header, fields.pixels.size(), 4);
    PutLe(header, 2835, 4);
    PutLe(header, 2835, 4);
    PutLe(header, fields.colourCount, 4);
    PutLe(header, 0, 4);
    header += fields.headerTail;
    header.resize(fields.headerBytes, '\0');
  }
  const std::string beforePixels = header + fields.masks + fields.table + fields.gap;
  const std::uint64_t pixelsAt = kBmpFileHeaderBytes + beforePixels.size();
  std::string file = "BM";
  PutLe(file, pixelsAt + fields.pixels.size(), 4);
  PutLe(file, 0, 4);
  PutLe(file, fields.pixelOffset >= 0 ? static_cast<std::uint64_t>(fields.pixelOffset) : pixelsAt, 4);
  return file + beforePixels + fields.pixels;
}

// A colour table of `entries` RGBQUADs (4 bytes) or, for the core header, RGBTRIPLEs (3 bytes);
// entry i is (blue i, green 2i, red 3i).
inline std::string MakeTable(int entries, int bytesPerEntry = 4) {
  std::string table;
  for (int i = 0; i < entries; ++i) {
    table.push_back(static_cast<char>(i));
    table.push_back(static_cast<char>(2 * i));
    table.push_back(static_cast<char>(3 * i));
    if (bytesPerEntry == 4) table.push_back('\0');
  }
  return table;
}
