// CDIB::DecodeOtherFormat: an image file that is no BMP file, decoded by the imaging component
// into the bytes of a BMP file, which take the file's place.
#include <new>

#include "platform/windowscodecs/image_file_decoder.h"
#include "video/dib.h"

int CDIB::DecodeOtherFormat() {
  HIMAGEFILEDECODER decoder = nullptr;
  DWORD bmpBytes = 0;
  if (FAILED(ImageFileDecodeOpen(&decoder, pData, nSize, &bmpBytes))) return 1;
  BYTE* bmp = new (std::nothrow) BYTE[bmpBytes];
  const bool written = bmp != nullptr && SUCCEEDED(ImageFileDecodeWrite(decoder, bmp, bmpBytes));
  ImageFileDecodeClose(decoder);
  if (!written) {
    delete[] bmp;
    return 1;
  }
  delete[] pData;
  pData = bmp;
  nSize = bmpBytes;
  return LocateParts();
}
