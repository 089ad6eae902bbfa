// The image formats: signatures and the headers' sizes, read without decoding anything, and
// each format's decoder.
#include <algorithm>
#include <cstring>

#include "platform/windowscodecs/image_formats_private.h"

namespace {

std::uint32_t Be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) << 8 | p[1]; }
std::uint32_t Le16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[1]) << 8 | p[0]; }
std::uint32_t Le24(const std::uint8_t* p) { return Le16(p) | static_cast<std::uint32_t>(p[2]) << 16; }
std::uint32_t Be32(const std::uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

bool StartsWith(const std::uint8_t* file, std::size_t bytes, const char* magic, std::size_t magicBytes) {
  return bytes >= magicBytes && std::memcmp(file, magic, magicBytes) == 0;
}

// ---- PNG: the IHDR chunk comes first. Deflate stands for at most 1032 bytes per byte. ----
constexpr std::uint64_t kDeflateMaxRatio = 1032;

bool IsPng(const std::uint8_t* file, std::size_t bytes) { return StartsWith(file, bytes, "\x89PNG\r\n\x1a\n", 8); }

std::uint64_t PngChannels(std::uint8_t colourType) {
  switch (colourType) {
    case 2: return 3;  // RGB
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // RGBA
    default: return 1;  // grey, palette
  }
}

bool PngSize(const std::uint8_t* file, std::size_t bytes, ImageSize* size) {
  if (bytes < 8 + 8 + 13 || std::memcmp(file + 12, "IHDR", 4) != 0) return false;
  const std::uint8_t* ihdr = file + 16;
  size->width = Be32(ihdr);
  size->height = Be32(ihdr + 4);
  const std::uint64_t bitsPerPixel = PngChannels(ihdr[9]) * ihdr[8];
  // Each row is a filter byte and its pixels; rows are counted once even when interlaced.
  const std::uint64_t rowBytes = 1 + (size->width * bitsPerPixel + 7) / 8;
  const std::uint64_t rawBytes = rowBytes * size->height;
  size->justified = rawBytes <= kDeflateMaxRatio * bytes;
  return true;
}

// ---- JPEG: the first start-of-frame marker's size. ----
bool IsJpeg(const std::uint8_t* file, std::size_t bytes) { return StartsWith(file, bytes, "\xFF\xD8\xFF", 3); }

bool IsStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool JpegSize(const std::uint8_t* file, std::size_t bytes, ImageSize* size) {
  std::size_t at = 2;
  while (at + 4 <= bytes) {
    if (file[at] != 0xFF) return false;
    const std::uint8_t marker = file[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const std::size_t length = Be16(file + at + 2);
    if (IsStartOfFrame(marker)) {
      if (at + 9 > bytes || length < 7) return false;
      size->height = Be16(file + at + 5);
      size->width = Be16(file + at + 7);
      size->justified = true;
      return true;
    }
    if (length < 2) return false;
    at += 2 + length;
  }
  return false;
}

// ---- GIF: the first image descriptor, after the colour table and any extensions. ----
// An LZW code of at least 3 bits stands for at most 4096 pixels.
constexpr std::uint64_t kLzwMaxPixelsPerByte = 4096 * 8 / 3;

bool IsGif(const std::uint8_t* file, std::size_t bytes) {
  return StartsWith(file, bytes, "GIF87a", 6) || StartsWith(file, bytes, "GIF89a", 6);
}

std::size_t ColourTableBytes(std::uint8_t flags) { return (flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0; }

// The offset past a run of data sub-blocks starting at `at`, or 0 when the file ends first.
std::size_t SkipSubBlocks(const std::uint8_t* file, std::size_t bytes, std::size_t at) {
  while (at < bytes) {
    if (file[at] == 0) return at + 1;
    at += 1 + file[at];
  }
  return 0;
}

bool GifSize(const std::uint8_t* file, std::size_t bytes, ImageSize* size) {
  if (bytes < 13) return false;
  std::size_t at = 13 + ColourTableBytes(file[10]);
  while (at < bytes && file[at] == 0x21) {  // extension: label, then sub-blocks
    at = SkipSubBlocks(file, bytes, at + 2);
    if (at == 0) return false;
  }
  if (at + 10 > bytes || file[at] != 0x2C) return false;
  const std::uint32_t frameWidth = Le16(file + at + 5);
  const std::uint32_t frameHeight = Le16(file + at + 7);
  // SDL2_image takes a picture of no pixels for one of untold size.
  if (frameWidth == 0 || frameHeight == 0) return false;
  size->width = std::max(frameWidth, Le16(file + 6));
  size->height = std::max(frameHeight, Le16(file + 8));
  size->justified = static_cast<std::uint64_t>(size->width) * size->height <= kLzwMaxPixelsPerByte * bytes;
  return true;
}

// ---- WebP: a RIFF file of the form WEBP, whose first chunk is VP8, VP8L or VP8X. ----
bool IsWebp(const std::uint8_t* file, std::size_t bytes) {
  return StartsWith(file, bytes, "RIFF", 4) && bytes >= 12 && std::memcmp(file + 8, "WEBP", 4) == 0;
}

bool WebpSize(const std::uint8_t* file, std::size_t bytes, ImageSize* size) {
  if (bytes < 30) return false;
  const std::uint8_t* chunk = file + 12;
  const std::uint8_t* data = chunk + 8;
  size->justified = true;
  if (std::memcmp(chunk, "VP8 ", 4) == 0) {
    if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return false;
    size->width = Le16(data + 6) & 0x3FFF;
    size->height = Le16(data + 8) & 0x3FFF;
    return true;
  }
  if (std::memcmp(chunk, "VP8L", 4) == 0) {
    if (data[0] != 0x2F) return false;
    const std::uint32_t bits = Le32(data + 1);
    size->width = (bits & 0x3FFF) + 1;
    size->height = ((bits >> 14) & 0x3FFF) + 1;
    return true;
  }
  if (std::memcmp(chunk, "VP8X", 4) == 0) {
    size->width = Le24(data + 4) + 1;
    size->height = Le24(data + 7) + 1;
    return true;
  }
  return false;
}

// ---- TGA: no signature; a header whose fields all hold values the format has. ----
constexpr std::size_t kTgaHeaderBytes = 18;
constexpr std::uint64_t kTgaRunMaxPixelsPerByte = 64;  // a run of 128 pixels in 2 bytes

bool IsTga(const std::uint8_t* file, std::size_t bytes) {
  if (bytes < kTgaHeaderBytes) return false;
  const std::uint8_t mapType = file[1];
  const std::uint8_t imageType = file[2] & ~8u;  // bit 3: run-length
  const std::uint8_t depth = file[16];
  if (mapType > 1 || imageType < 1 || imageType > 3 || (file[2] & ~11u) != 0) return false;
  if ((imageType == 1) != (mapType == 1)) return false;
  return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

bool TgaSize(const std::uint8_t* file, std::size_t bytes, ImageSize* size) {
  if (bytes < kTgaHeaderBytes) return false;
  size->width = Le16(file + 12);
  size->height = Le16(file + 14);
  const std::uint64_t pixels = static_cast<std::uint64_t>(size->width) * size->height;
  const bool runLength = (file[2] & 8) != 0;
  const std::uint64_t bytesPerPixel = (file[16] + 7u) / 8u;
  const bool justified = runLength ? pixels <= kTgaRunMaxPixelsPerByte * bytes : pixels * bytesPerPixel <= bytes;
  size->justified = justified;
  return true;
}

const ImageFormat kFormats[] = {
    {ImageCoding::kPng, IsPng, PngSize},    {ImageCoding::kJpeg, IsJpeg, JpegSize}, {ImageCoding::kGif, IsGif, GifSize},
    {ImageCoding::kWebp, IsWebp, WebpSize}, {ImageCoding::kTga, IsTga, TgaSize},
};

}  // namespace

const ImageFormat* FindImageFormat(const std::uint8_t* file, std::size_t bytes) {
  for (const ImageFormat& format : kFormats) {
    if (format.Matches(file, bytes)) return &format;
  }
  return nullptr;
}
