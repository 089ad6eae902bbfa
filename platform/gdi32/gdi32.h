// Stand-in for the parts of GDI that the system calls: device contexts, bitmaps, BitBlt and
// StretchDIBits. (GetDC and ReleaseDC belong to user32 in Win32; they live here, with the
// device contexts they hand out.)
//
//   GetDC(NULL)/ReleaseDC   the screen's device context (a reference for compatible contexts)
//   CreateCompatibleDC, DeleteDC, SelectObject, DeleteObject, GetStockObject(BLACK_BRUSH)
//   BitBlt                  SRCCOPY only; converts the source bitmap's colours to the target's
//   StretchDIBits           DIB_RGB_COLORS and SRCCOPY only; BITMAPINFOHEADER (and its longer
//                           forms) and BITMAPCOREHEADER; 1, 4, 8, 16, 24, 32 bits per pixel;
//                           BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS; bottom-up and top-down rows;
//                           the source rectangle numbered from the bottom row for bottom-up
//                           images; 1:1 copies, a nearest-pixel stretch otherwise.
//
// Device contexts draw into 32-bit pixels 0x00RRGGBB, the one format of the DirectDraw
// stand-in's surfaces. Extensions (not Win32) are at the end.
//
// Partial, and what happens instead:
//   - GetDC of a window gives null (windows are drawn through DirectDraw); the screen DC has
//     no pixels, so drawing into it fails (FALSE, GDI_ERROR).
//   - A memory DC starts with a stock 1 × 1 black bitmap. SelectObject takes bitmaps into
//     memory DCs only, one DC per bitmap; brushes are not selectable (null): nothing paints
//     with them. DeleteObject refuses a bitmap still selected; stock objects are never deleted.
//   - StretchDIBits refuses negative extents (mirroring) and extents above 2^27; it returns
//     the number of destination rows drawn into, 0 when clipping leaves nothing.
//   - Header sizes drawn: 12, 40, 52, 56, 108 and 124 bytes. Run-length images must be
//     bottom-up; pixels a run-length stream skips keep the destination's colour. Colour
//     values past the colour table are black. Bit-field channels of any width are scaled to
//     8 bits (narrow ones repeat their bits, so full scale is 255).
//
// Handles are checked: a stale or foreign one makes the call fail. Not thread-safe: one
// thread draws.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/windows_types.h"

struct HDC__;
typedef HDC__* HDC;
struct HGDIOBJ__;
typedef HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HBRUSH;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;  // file offset of the pixel rows
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is 14 bytes");

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows run top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

struct BITMAPCOREHEADER {
  DWORD bcSize;  // 12
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12, "BITMAPCOREHEADER is 12 bytes");

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int GDI_ERROR = -1;
constexpr int BLACK_BRUSH = 4;

HDC GetDC(HWND window);  // null window: the screen
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
BOOL BitBlt(HDC dst, int xDst, int yDst, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);

// Returns the number of scan lines drawn, or GDI_ERROR. Trusts that `bits` holds every row
// the header describes; StretchDIBitsBounded is the form for bytes from a file.
int StretchDIBits(HDC dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// ---- Extensions of this layer (not Win32) ----

// StretchDIBits that reads no more than `infoBytes` of header, masks and colour table and no
// more than `bitsBytes` of pixel data: rows or runs past them are not drawn, colour table
// entries past them are black, and a header cut short is refused.
int StretchDIBitsBounded(HDC dc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
                         int hSrc, const void* bits, std::size_t bitsBytes, const BITMAPINFO* info,
                         std::size_t infoBytes, UINT usage, DWORD rop);

// A device context that draws into caller-owned pixels (0x00RRGGBB, `pitchBytes` per row),
// as the DirectDraw stand-in's GetDC hands out. Released with DeleteDC.
HDC GdiCreatePixelDC(std::uint32_t* pixels, int width, int height, int pitchBytes);

// A bitmap made from the bytes of a BMP file (file header included), as LoadBitmapA makes
// from the program's embedded resources. The pixels start at the file header's offset when
// that lies after the headers and inside the file, else right after the colour table. Null
// when the bytes are no bitmap, or cannot hold the whole picture (every row of an
// uncompressed image; a run-length stream of at least one byte per 128 pixels).
HBITMAP GdiCreateBitmapFromFile(const void* bytes, std::size_t size);
