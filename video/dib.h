// CDIB: one BMP file held in memory whole, with pointers to its headers, colour table and
// pixel rows, drawn with CDIB::StretchRectTo. An image file of another format (PNG, JPEG,
// GIF, TGA, WebP: told apart by content) is decoded by the imaging component into the rows of
// a 24-bit BMP file made for it (CreateBlank), which is then held the same way
// (dib_decoded.cpp); so are a movie's pictures.
//
// LoadFile accepts the 40-byte bitmap header and its longer forms, and the old 12-byte one.
// The colour table is the one right after the bitmap header (and after the three colour masks
// of a 40-byte BI_BITFIELDS header). The pixels start at the file header's pixel offset when
// that lies inside the file and after the headers, else right after the colour table. Drawing
// reads nothing past the nSize loaded bytes: a short file draws what it holds.
//
// Sharing: the images of one file can hold the same bytes (Share), which nothing writes once
// the file is loaded: drawing only reads them, and what is per image (its name) is a field of
// its own. The bytes go with the last image that holds them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi32/gdi32.h"
#include "platform/windows_types.h"

constexpr int kDibNameChars = 260;  // szName: at most 259 characters and the terminator

// Why the last LoadFile left the image empty.
enum DibLoadError { kDibLoaded = 0, kDibNotFound, kDibRefused, kDibOverBudget };

// Asked by a load once it knows how many bytes the image will hold, before they are allocated:
// false refuses the file (kDibOverBudget). A BMP file is held as read, so it is asked for the
// file's size; another format for the BMP file its pixels are decoded into (DibFileBytes).
using DibByteGate = std::function<bool(std::uint64_t bytes)>;

// The widest and tallest image loaded, in pixels. A #BGA cut shows at most the 256 x 256 image
// area, so a sheet of 16 x 16 such cuts is this wide; a larger picture is a bomb (a few bytes of
// zeros that decode to gigabytes) more likely than a chart's, and is refused.
constexpr int kDibMaxSidePixels = 4096;
inline bool IsShowableImageSize(long width, long height) {
  return width > 0 && width <= kDibMaxSidePixels && height != 0 && height >= -kDibMaxSidePixels &&
         height <= kDibMaxSidePixels;
}

// The bytes of the 24-bit bottom-up BMP file of width × height pixels that CreateBlank makes.
std::uint64_t DibFileBytes(int width, int height);

// True and the path to open when the image name `name` resolves, itself or by another image
// extension (charts name back.bmp and ship back.png).
bool FindImageFile(const char* name, std::string& found);

class CDIB {
 public:
  CDIB();
  ~CDIB();
  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;

  // Frees the file and resets every field.
  void Clear();
  // 0 when loaded; 1 (and cleared) when the file cannot be read, or is a BMP file shorter than
  // 54 bytes or with a bitmap header below 12 bytes or past the end of the file, or is no BMP
  // file and the imaging component does not decode it. path is a name from a chart: it goes
  // through the file name resolver, and when it names no file, the same name with another
  // image extension is tried (FindImageFile). With a gate, also 1 when the gate refuses the
  // bytes the image would hold.
  int LoadFile(const char* path, const DibByteGate& admit = nullptr);
  // Makes this image show the bytes of `loaded` (a loaded image), shared from now on, under the
  // name `name`.
  void Share(const CDIB& loaded, const char* name);
  // Holds a 24-bit bottom-up BMP file of width × height black pixels, as a paint program writes
  // one, named `name`. 0, or 1 (and cleared) when the size is not positive or memory runs out.
  int CreateBlank(const char* name, int width, int height);
  // Bytes from one pixel row to the next of a 24-bit image.
  DWORD RowBytes() const { return (static_cast<DWORD>(nWidth) * 3 + 3) & ~3u; }
  int GetWidth() const { return nWidth; }
  int GetHeight() const { return nHeight; }
  // Stretches rectangle src of the image (x from the left, y from the bottom edge for
  // bottom-up files, as StretchDIBits numbers it) onto rectangle dst of dc. 0 when drawn; 1
  // when nothing is loaded, a rectangle is null or the stretch fails.
  int StretchRectTo(HDC dc, const RECT* dst, const RECT* src) const;

  char szName[kDibNameChars];      // the path it was loaded from
  BYTE* pData;                     // the whole file as read; owned, shared with images of the same file
  DWORD nSize;                     // bytes in pData
  BITMAPFILEHEADER* pFileHeader;   // pData
  BITMAPINFOHEADER* pInfoHeader;   // pData + 14: the bitmap description for drawing
  BITMAPCOREHEADER* pCoreHeader;   // the same address, as the old 12-byte form
  BYTE* pPalette;                  // the colour table, or null when there is none
  BYTE* pBits;                     // the pixel rows
  int nWidth;                      // pixels, from the header
  int nHeight;                     // pixels, from the header; negative for top-down rows
  DibLoadError nLoadError;         // set by LoadFile

 private:
  bool Allocate(std::uint64_t bytes);
  DibLoadError ReadWholeFile(std::FILE* file, const char* path, const DibByteGate& admit);
  int LocateParts();
  DibLoadError DecodeOtherFormat(const DibByteGate& admit);
  void LocateInfoLayout(DWORD headerBytes);
  void LocateCoreLayout(DWORD headerBytes);
  DWORD PixelOffset(unsigned long long computed, unsigned long long headersEnd) const;
  DWORD ReadU32(DWORD offset) const;
  WORD ReadU16(DWORD offset) const;

  std::shared_ptr<BYTE[]> bytes_;  // what pData points to, with the images that share it
};
