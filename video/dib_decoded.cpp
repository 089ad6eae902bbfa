// CDIB: an image file that is no BMP file, decoded by the imaging component into the rows of a
// BMP file made for its size, which takes the file's place; and the making of such a file.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/windowscodecs/image_file_decoder.h"
#include "video/dib.h"

namespace {

constexpr DWORD kHeadersBytes = 14 + 40;  // the file header and a 40-byte bitmap header
constexpr WORD kBitsPerPixel = 24;
constexpr LONG kPixelsPerMetre = 2835;    // 72 dots per inch

void Put(BYTE*& at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *at++ = static_cast<BYTE>(value >> (8 * i));
}

void WriteHeaders(BYTE* file, DWORD fileBytes, int width, int height) {
  BYTE* at = file;
  Put(at, 0x4D42, 2);  // "BM"
  Put(at, fileBytes, 4);
  Put(at, 0, 4);
  Put(at, kHeadersBytes, 4);
  Put(at, 40, 4);
  Put(at, static_cast<std::uint32_t>(width), 4);
  Put(at, static_cast<std::uint32_t>(height), 4);
  Put(at, 1, 2);
  Put(at, kBitsPerPixel, 2);
  Put(at, BI_RGB, 4);
  Put(at, fileBytes - kHeadersBytes, 4);
  Put(at, kPixelsPerMetre, 4);
  Put(at, kPixelsPerMetre, 4);
  Put(at, 0, 4);
  Put(at, 0, 4);
}

}  // namespace

std::uint64_t DibFileBytes(int width, int height) {
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * 3 + 3) & ~3ull;
  return kHeadersBytes + rowBytes * static_cast<std::uint64_t>(height);
}

int CDIB::CreateBlank(const char* name, int width, int height) {
  Clear();
  if (width <= 0 || height <= 0) return 1;
  const std::uint64_t fileBytes = DibFileBytes(width, height);
  if (fileBytes > 0xFFFFFFFFull || !Allocate(fileBytes)) return 1;
  std::memset(pData, 0, nSize);
  WriteHeaders(pData, nSize, width, height);
  if (name != nullptr) std::strncpy(szName, name, kDibNameChars - 1);
  return LocateParts();
}

// The size the header gives is checked, and the gate asked, before anything is decoded; a
// decoded picture of another size than its header's is refused, so that it never holds more
// than was let in.
DibLoadError CDIB::DecodeOtherFormat(const DibByteGate& admit) {
  LONG width = 0, height = 0;
  if (FAILED(ImageFileReadSize(pData, nSize, &width, &height)) || !IsShowableImageSize(width, height)) {
    return kDibRefused;
  }
  if (admit && !admit(DibFileBytes(width, height))) return kDibOverBudget;
  HIMAGEFILEDECODER decoder = nullptr;
  LONG decodedWidth = 0, decodedHeight = 0;
  if (FAILED(ImageFileDecodeOpen(&decoder, pData, nSize, &decodedWidth, &decodedHeight))) return kDibRefused;
  const std::string name(szName);
  const bool made = decodedWidth == width && decodedHeight == height &&
                    CreateBlank(name.c_str(), width, height) == 0 &&
                    SUCCEEDED(ImageFileDecodeCopyPixels(decoder, pBits, RowBytes()));
  ImageFileDecodeClose(decoder);
  return made ? kDibLoaded : kDibRefused;
}
