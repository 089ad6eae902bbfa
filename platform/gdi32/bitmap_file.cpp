// GdiCreateBitmapFromFile: a bitmap decoded from the bytes of a whole BMP file, through the
// same StretchDIBits path that draws the chart's images.
#include <cstring>

#include "platform/gdi32/dib_format_private.h"
#include "platform/gdi32/gdi_objects_private.h"
#include "platform/gdi32/stretch_axis_private.h"

namespace {

constexpr std::size_t kFileHeaderBytes = sizeof(BITMAPFILEHEADER);
constexpr WORD kBitmapMagic = 0x4D42;  // "BM"
// The most pixels one byte of a run-length stream can stand for: 2 bytes, a run of 255.
constexpr std::uint64_t kMaxRunLengthPixelsPerByte = 128;

// Where the pixel rows start: the file header's offset when it lies after the headers and
// inside the file, else right after the colour table the bitmap header declares.
std::uint64_t PixelOffset(const BITMAPFILEHEADER& file, const DibFormat& format, std::size_t size) {
  const std::uint64_t headersEnd = kFileHeaderBytes + format.headerAndMasksBytes;
  if (file.bfOffBits >= headersEnd && file.bfOffBits < size) return file.bfOffBits;
  return kFileHeaderBytes + format.declaredLayoutBytes;
}

// Whether `bitsBytes` bytes can stand for the whole picture, so that its allocation is no
// larger than the file justifies: every row of an uncompressed image must be there.
bool DataCoversPicture(const DibFormat& format, std::uint64_t bitsBytes) {
  if (format.IsRunLength()) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(format.width) * static_cast<std::uint64_t>(format.height);
    return (pixels + kMaxRunLengthPixelsPerByte - 1) / kMaxRunLengthPixelsPerByte <= bitsBytes;
  }
  return static_cast<std::uint64_t>(format.height) <= bitsBytes / format.strideBytes;
}

HBITMAP Decode(const std::uint8_t* file, std::size_t size, std::uint64_t pixelOffset, const DibFormat& format) {
  const int width = static_cast<int>(format.width);
  const int height = static_cast<int>(format.height);
  HBITMAP bitmap = GdiNewBitmap(width, height);
  HDC dc = GdiCreatePixelDC(bitmap->pixels.data(), width, height, width * static_cast<int>(sizeof(std::uint32_t)));
  const auto* info = reinterpret_cast<const BITMAPINFO*>(file + kFileHeaderBytes);
  const int rows = StretchDIBitsBounded(dc, 0, 0, width, height, 0, 0, width, height, file + pixelOffset,
                                        size - pixelOffset, info, size - kFileHeaderBytes, DIB_RGB_COLORS, SRCCOPY);
  DeleteDC(dc);
  if (rows == GDI_ERROR) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

}  // namespace

HBITMAP GdiCreateBitmapFromFile(const void* bytes, std::size_t size) {
  if (bytes == nullptr || size < kFileHeaderBytes) return nullptr;
  const auto* file = static_cast<const std::uint8_t*>(bytes);
  BITMAPFILEHEADER header;
  std::memcpy(&header, file, kFileHeaderBytes);
  if (header.bfType != kBitmapMagic) return nullptr;
  DibFormat format;
  if (!ReadDibFormat(file + kFileHeaderBytes, size - kFileHeaderBytes, &format)) return nullptr;
  if (format.width > kMaxStretchExtent || format.height > kMaxStretchExtent) return nullptr;
  const std::uint64_t pixelOffset = PixelOffset(header, format, size);
  if (pixelOffset >= size || !DataCoversPicture(format, size - pixelOffset)) return nullptr;
  return Decode(file, size, pixelOffset, format);
}
