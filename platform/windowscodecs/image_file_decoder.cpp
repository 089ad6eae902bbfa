// Image files decoded whole through SDL2_image, laid over black and written as a 24-bit BMP.
#include "platform/windowscodecs/image_file_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <mutex>
#include <new>

#include "platform/windowscodecs/image_formats_private.h"

struct HIMAGEFILEDECODER__ {
  SDL_Surface* pixels;  // ARGB8888
};

namespace {

constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kInfoHeaderBytes = 40;
constexpr DWORD kBmpHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr WORD kBitsPerPixel = 24;

DWORD RowBytes(int width) { return (static_cast<DWORD>(width) * 3 + 3) & ~3u; }

// SDL2_image's loaders record which libraries they have set up in a variable of its own; set
// every one up once, so that the loaders on several threads only read it.
void InitialiseLoadersOnce() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_WEBP); });
}

HRESULT CheckSize(const ImageFormat& format, const BYTE* file, DWORD fileBytes) {
  ImageSize size;
  if (!format.ReadSize(file, fileBytes, &size) || size.width == 0 || size.height == 0) return WINCODEC_ERR_BADIMAGE;
  const std::uint64_t pixels = static_cast<std::uint64_t>(size.width) * size.height;
  if (pixels > kImageFileMaxPixels || !size.justified) return WINCODEC_ERR_IMAGETOOLARGE;
  return S_OK;
}

SDL_Surface* Decode(const ImageFormat& format, const BYTE* file, DWORD fileBytes) {
  InitialiseLoadersOnce();
  SDL_RWops* source = SDL_RWFromConstMem(file, static_cast<int>(fileBytes));
  if (source == nullptr) return nullptr;
  SDL_Surface* decoded = IMG_LoadTyped_RW(source, 1, format.name);
  if (decoded == nullptr) return nullptr;
  // A palette's transparent colour becomes alpha 0 in the conversion.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  return argb;
}

void WriteLe(BYTE*& at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *at++ = static_cast<BYTE>(value >> (8 * i));
}

void WriteHeaders(BYTE* bmp, DWORD bmpBytes, int width, int height) {
  BYTE* at = bmp;
  *at++ = 'B';
  *at++ = 'M';
  WriteLe(at, bmpBytes, 4);
  WriteLe(at, 0, 4);
  WriteLe(at, kBmpHeadersBytes, 4);
  WriteLe(at, kInfoHeaderBytes, 4);
  WriteLe(at, static_cast<std::uint32_t>(width), 4);
  WriteLe(at, static_cast<std::uint32_t>(height), 4);
  WriteLe(at, 1, 2);
  WriteLe(at, kBitsPerPixel, 2);
  WriteLe(at, 0, 4);  // BI_RGB
  WriteLe(at, bmpBytes - kBmpHeadersBytes, 4);
  WriteLe(at, 2835, 4);  // 72 dots per inch
  WriteLe(at, 2835, 4);
  WriteLe(at, 0, 4);
  WriteLe(at, 0, 4);
}

// Rounded, so that alpha 255 keeps the colour and alpha 0 gives black.
BYTE OverBlack(std::uint32_t channel, std::uint32_t alpha) { return static_cast<BYTE>((channel * alpha + 127) / 255); }

void WriteRow(const std::uint32_t* argb, int width, BYTE* row) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t pixel = argb[x];
    const std::uint32_t alpha = pixel >> 24;
    row[3 * x] = OverBlack(pixel & 0xFF, alpha);
    row[3 * x + 1] = OverBlack((pixel >> 8) & 0xFF, alpha);
    row[3 * x + 2] = OverBlack((pixel >> 16) & 0xFF, alpha);
  }
  std::memset(row + 3 * width, 0, RowBytes(width) - 3 * static_cast<DWORD>(width));
}

}  // namespace

HRESULT ImageFileDecodeOpen(HIMAGEFILEDECODER* decoder, const BYTE* file, DWORD fileBytes, DWORD* bmpBytes) {
  if (decoder == nullptr || bmpBytes == nullptr) return WINCODEC_E_INVALIDARG;
  *decoder = nullptr;
  *bmpBytes = 0;
  if (file == nullptr) return WINCODEC_E_INVALIDARG;
  const ImageFormat* format = FindImageFormat(file, fileBytes);
  if (format == nullptr) return WINCODEC_ERR_COMPONENTNOTFOUND;
  const HRESULT sized = CheckSize(*format, file, fileBytes);
  if (FAILED(sized)) return sized;
  SDL_Surface* pixels = Decode(*format, file, fileBytes);
  if (pixels == nullptr) return WINCODEC_ERR_BADIMAGE;
  auto* made = new (std::nothrow) HIMAGEFILEDECODER__{pixels};
  if (made == nullptr) {
    SDL_FreeSurface(pixels);
    return WINCODEC_E_OUTOFMEMORY;
  }
  *decoder = made;
  *bmpBytes = kBmpHeadersBytes + RowBytes(pixels->w) * static_cast<DWORD>(pixels->h);
  return S_OK;
}

HRESULT ImageFileDecodeWrite(HIMAGEFILEDECODER decoder, BYTE* bmp, DWORD bmpBytes) {
  if (decoder == nullptr || bmp == nullptr) return WINCODEC_E_INVALIDARG;
  const SDL_Surface* pixels = decoder->pixels;
  const DWORD rowBytes = RowBytes(pixels->w);
  if (bmpBytes != kBmpHeadersBytes + rowBytes * static_cast<DWORD>(pixels->h)) return WINCODEC_E_INVALIDARG;
  WriteHeaders(bmp, bmpBytes, pixels->w, pixels->h);
  for (int y = 0; y < pixels->h; ++y) {
    const auto* source = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(pixels->pixels) + y * pixels->pitch);
    WriteRow(source, pixels->w, bmp + kBmpHeadersBytes + static_cast<DWORD>(pixels->h - 1 - y) * rowBytes);
  }
  return S_OK;
}

HRESULT ImageFileDecodeClose(HIMAGEFILEDECODER decoder) {
  if (decoder == nullptr) return WINCODEC_E_INVALIDARG;
  SDL_FreeSurface(decoder->pixels);
  delete decoder;
  return S_OK;
}
