// CDIB: loading a BMP file and finding its parts, and drawing it through StretchDIBits.
#include "video/dib.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "platform/kernel32/file_names.h"

namespace {

constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kMinFileBytes = kFileHeaderBytes + 40;  // a file header and a 40-byte bitmap header
constexpr DWORD kInfoHeaderBytes = 40;
constexpr DWORD kCoreHeaderBytes = 12;
constexpr WORD kBmpMagic = 0x4D42;  // "BM"
constexpr DWORD kMaskBytes = 12;    // the three colour masks after a 40-byte BI_BITFIELDS header
constexpr WORD kMaxPaletteBits = 8;

// Field offsets in the file.
constexpr DWORD kOffsetPixelOffset = 10;
constexpr DWORD kOffsetHeaderSize = 14;
constexpr DWORD kOffsetWidth = 18;
constexpr DWORD kOffsetHeight = 22;
constexpr DWORD kOffsetBitCount = 28;
constexpr DWORD kOffsetCompression = 30;
constexpr DWORD kOffsetColourCount = 46;
constexpr DWORD kOffsetCoreWidth = 18;
constexpr DWORD kOffsetCoreHeight = 20;
constexpr DWORD kOffsetCoreBitCount = 24;

// Tried in this order when the named file does not exist. The resolver matches each
// case-insensitively.
const char* const kFallbackExtensions[] = {".png", ".jpg", ".jpeg", ".bmp", ".gif"};

}  // namespace

bool FindImageFile(const char* name, std::string& found) {
  return name != nullptr && FindFileWithExtensions(name, kFallbackExtensions, std::size(kFallbackExtensions), found);
}

CDIB::CDIB() : szName{}, pData(nullptr) { Clear(); }

CDIB::~CDIB() { Clear(); }

// Every pointer goes with the bytes it points into, so a cleared image can never be drawn.
void CDIB::Clear() {
  std::memset(szName, 0, sizeof szName);
  bytes_.reset();
  pData = nullptr;
  nSize = 0;
  pFileHeader = nullptr;
  pInfoHeader = nullptr;
  pCoreHeader = nullptr;
  pPalette = nullptr;
  pBits = nullptr;
  nWidth = 0;
  nHeight = 0;
  nLoadError = kDibLoaded;
}

int CDIB::LoadFile(const char* path, const DibByteGate& admit) {
  Clear();
  std::string found;
  std::FILE* file = FindImageFile(path, found) ? OpenFileForReading(found.c_str(), "rb") : nullptr;
  if (file == nullptr) {
    nLoadError = kDibNotFound;
    return 1;
  }
  DibLoadError error = ReadWholeFile(file, found.c_str(), admit);
  std::fclose(file);
  if (error == kDibLoaded) {
    if (ReadU16(0) != kBmpMagic) error = DecodeOtherFormat(admit);
    else if (LocateParts() != 0) error = kDibRefused;
  }
  if (error != kDibLoaded) {
    Clear();
    nLoadError = error;
    return 1;
  }
  return 0;
}

void CDIB::Share(const CDIB& loaded, const char* name) {
  Clear();
  bytes_ = loaded.bytes_;
  pData = loaded.pData;
  nSize = loaded.nSize;
  pFileHeader = loaded.pFileHeader;
  pInfoHeader = loaded.pInfoHeader;
  pCoreHeader = loaded.pCoreHeader;
  pPalette = loaded.pPalette;
  pBits = loaded.pBits;
  nWidth = loaded.nWidth;
  nHeight = loaded.nHeight;
  if (name != nullptr) std::strncpy(szName, name, kDibNameChars - 1);
}

bool CDIB::Allocate(std::uint64_t bytes) {
  BYTE* block = new (std::nothrow) BYTE[bytes];
  if (block == nullptr) return false;
  bytes_.reset(block);
  pData = block;
  nSize = static_cast<DWORD>(bytes);
  return true;
}

// The size comes from seeking to the end; a directory or device reports a size no image has,
// and a file that delivers fewer bytes than that is refused. A BMP file is held as it is read,
// so the gate is asked for its size before anything is allocated.
DibLoadError CDIB::ReadWholeFile(std::FILE* file, const char* path, const DibByteGate& admit) {
  if (std::fseek(file, 0, SEEK_END) != 0) return kDibRefused;
  const long size = std::ftell(file);
  if (size < 2 || static_cast<unsigned long>(size) > 0xFFFFFFFFul) return kDibRefused;
  BYTE magic[2] = {};
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(magic, 1, 2, file) != 2) return kDibRefused;
  const bool bmp = (magic[0] | magic[1] << 8) == kBmpMagic;
  if (bmp && admit && !admit(static_cast<std::uint64_t>(size))) return kDibOverBudget;
  if (std::fseek(file, 0, SEEK_SET) != 0 || !Allocate(static_cast<std::uint64_t>(size))) return kDibRefused;
  std::strncpy(szName, path, kDibNameChars - 1);
  return std::fread(pData, 1, nSize, file) == nSize ? kDibLoaded : kDibRefused;
}

int CDIB::LocateParts() {
  if (nSize < kMinFileBytes || ReadU16(0) != kBmpMagic) return 1;
  const DWORD headerBytes = ReadU32(kOffsetHeaderSize);
  if (headerBytes < kCoreHeaderBytes || headerBytes > nSize - kFileHeaderBytes) return 1;
  pFileHeader = reinterpret_cast<BITMAPFILEHEADER*>(pData);
  pInfoHeader = reinterpret_cast<BITMAPINFOHEADER*>(pData + kFileHeaderBytes);
  pCoreHeader = reinterpret_cast<BITMAPCOREHEADER*>(pData + kFileHeaderBytes);
  if (headerBytes >= kInfoHeaderBytes) LocateInfoLayout(headerBytes);
  else LocateCoreLayout(headerBytes);
  return IsShowableImageSize(nWidth, nHeight) ? 0 : 1;
}

// A bitmap header of 40 bytes or one of its longer forms.
void CDIB::LocateInfoLayout(DWORD headerBytes) {
  unsigned long long headersEnd = kFileHeaderBytes + static_cast<unsigned long long>(headerBytes);
  if (headerBytes == kInfoHeaderBytes && ReadU32(kOffsetCompression) == BI_BITFIELDS) headersEnd += kMaskBytes;
  unsigned long long computed = headersEnd;
  const WORD bitCount = ReadU16(kOffsetBitCount);
  if (bitCount <= kMaxPaletteBits) {
    DWORD colours = ReadU32(kOffsetColourCount);
    if (colours == 0) {
      // Drawing reads the count from the header, so the loaded copy carries the full table's.
      colours = 1u << bitCount;
      std::memcpy(pData + kOffsetColourCount, &colours, sizeof colours);
    }
    pPalette = pData + std::min<unsigned long long>(headersEnd, nSize);
    computed += 4ull * colours;
  }
  pBits = pData + PixelOffset(computed, headersEnd);
  nWidth = static_cast<int>(ReadU32(kOffsetWidth));
  nHeight = static_cast<int>(ReadU32(kOffsetHeight));
}

// The old 12-byte header: 16-bit sizes and a table of 3-byte entries for every possible colour.
void CDIB::LocateCoreLayout(DWORD headerBytes) {
  const unsigned long long headersEnd = kFileHeaderBytes + static_cast<unsigned long long>(headerBytes);
  unsigned long long computed = headersEnd;
  const WORD bitCount = ReadU16(kOffsetCoreBitCount);
  if (bitCount <= kMaxPaletteBits) {
    pPalette = pData + headersEnd;
    computed += 3ull << bitCount;
  }
  pBits = pData + PixelOffset(computed, headersEnd);
  nWidth = ReadU16(kOffsetCoreWidth);
  nHeight = ReadU16(kOffsetCoreHeight);
}

// The file header's pixel offset when it is plausible, else the computed one; never past the
// end of the file (an image whose pixels lie beyond the file then has none to draw).
DWORD CDIB::PixelOffset(unsigned long long computed, unsigned long long headersEnd) const {
  const DWORD declared = ReadU32(kOffsetPixelOffset);
  if (declared >= headersEnd && declared < nSize) return declared;
  return static_cast<DWORD>(std::min<unsigned long long>(computed, nSize));
}

DWORD CDIB::ReadU32(DWORD offset) const {
  DWORD value;
  std::memcpy(&value, pData + offset, sizeof value);
  return value;
}

WORD CDIB::ReadU16(DWORD offset) const {
  WORD value;
  std::memcpy(&value, pData + offset, sizeof value);
  return value;
}

int CDIB::StretchRectTo(HDC dc, const RECT* dst, const RECT* src) const {
  if (pBits == nullptr || pInfoHeader == nullptr || dst == nullptr || src == nullptr) return 1;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(pInfoHeader);
  const std::size_t infoBytes = nSize - kFileHeaderBytes;
  const std::size_t bitsBytes = nSize - static_cast<std::size_t>(pBits - pData);
  const int lines = StretchDIBitsBounded(dc, dst->left, dst->top, dst->right - dst->left, dst->bottom - dst->top,
                                         src->left, src->top, src->right - src->left, src->bottom - src->top, pBits,
                                         bitsBytes, info, infoBytes, DIB_RGB_COLORS, SRCCOPY);
  return lines == GDI_ERROR ? 1 : 0;
}
