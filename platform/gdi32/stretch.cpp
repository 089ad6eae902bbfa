// StretchDIBits: places a DIB's source rectangle on a DC's pixels, 1:1 or by nearest pixel,
// clipped to the DC, the image and the bytes given.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/gdi32/dib_decode_private.h"
#include "platform/gdi32/gdi_objects_private.h"

namespace {

bool ExtentsSupported(std::initializer_list<int> extents) {
  // Mirroring (negative extents) is not provided.
  for (const int extent : extents) {
    if (extent < 0 || extent > kMaxStretchExtent) return false;
  }
  return true;
}

RowGather RowGatherFor(const DibFormat& format) {
  return format.compression == BI_BITFIELDS ? BitfieldsRowGather(format) : RgbRowGather(format);
}

// Uncompressed images: each destination row reads the source row it shows, if the bytes
// hold that row. Returns the number of rows drawn.
int DrawRows(const DibFormat& format, const std::uint8_t* bits, std::size_t bitsBytes, const StretchPlan& plan,
             std::vector<std::int64_t>& sourceColumns) {
  const Span columns = plan.columns.DestinationsOf(Span{0, format.width}, 0, plan.target.width);
  const Span rows = plan.rows.DestinationsOf(Span{0, format.height}, 0, plan.target.height);
  if (columns.Empty() || rows.Empty()) return 0;

  const auto columnCount = static_cast<std::size_t>(columns.Size());
  if (sourceColumns.size() < columnCount) sourceColumns.resize(columnCount);
  for (std::size_t k = 0; k < columnCount; ++k) {
    sourceColumns[k] = plan.columns.SourceOf(columns.begin + static_cast<std::int64_t>(k));
  }
  const std::uint64_t rowsInData = bitsBytes / format.strideBytes;
  const RowGather gather = RowGatherFor(format);
  int drawn = 0;
  for (std::int64_t y = rows.begin; y < rows.end; ++y) {
    const auto memoryRow = static_cast<std::uint64_t>(format.MemoryRow(plan.rows.SourceOf(y)));
    if (memoryRow >= rowsInData) continue;
    gather(format, bits + memoryRow * format.strideBytes, sourceColumns.data(), columnCount,
           plan.target.Row(y) + columns.begin);
    ++drawn;
  }
  return drawn;
}

}  // namespace

int StretchDIBitsBounded(HDC dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                         const void* bits, std::size_t bitsBytes, const BITMAPINFO* info, std::size_t infoBytes,
                         UINT usage, DWORD rop) {
  if (!GdiIsLiveDC(dc) || bits == nullptr || info == nullptr) return GDI_ERROR;
  if (usage != DIB_RGB_COLORS || rop != SRCCOPY || !ExtentsSupported({wDst, hDst, wSrc, hSrc})) return GDI_ERROR;
  const PixelView target = GdiTargetOf(dc);
  if (target.Empty()) return GDI_ERROR;
  DibFormat format;
  if (!ReadDibFormat(info, infoBytes, &format)) return GDI_ERROR;
  if (wDst == 0 || hDst == 0 || wSrc == 0 || hSrc == 0) return 0;

  // Bottom-up images number source rows from the bottom edge, top-down ones from the top.
  const std::int64_t sourceTop = format.topDown ? ySrc : format.height - ySrc - hSrc;
  const StretchPlan plan{target, StretchAxis{xDst, wDst, xSrc, wSrc}, StretchAxis{yDst, hDst, sourceTop, hSrc}};
  const auto* bytes = static_cast<const std::uint8_t*>(bits);
  return format.IsRunLength() ? DrawRunLength(format, bytes, bitsBytes, plan)
                              : DrawRows(format, bytes, bitsBytes, plan, dc->sourceColumns);
}

int StretchDIBits(HDC dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  constexpr std::size_t kTrusted = SIZE_MAX;
  return StretchDIBitsBounded(dc, xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc, bits, kTrusted, info, kTrusted,
                              usage, rop);
}
