// Image files decoded whole through the picture module, laid over black as 24-bit DIB rows.
#include "platform/windowscodecs/image_file_decoder.h"

#include <SDL2/SDL.h>

#include <mutex>
#include <new>

#include "platform/windowscodecs/image_formats_private.h"

struct HIMAGEFILEDECODER__ {
  SDL_Surface* pixels;  // ARGB8888
};

namespace {

// Null when the module cannot be opened, after one line on standard error saying why; every
// picture of these formats then fails to decode.
const PictureModuleCalls* Module() {
  static std::once_flag once;
  static const PictureModuleCalls* calls = nullptr;
  std::call_once(once, [] {
    void* entry = FindProgramModuleEntry(kPictureModuleFile, kPictureModuleEntry,
                                         "PNG, JPEG, GIF, WebP and TGA images cannot be shown");
    if (entry != nullptr) calls = reinterpret_cast<PictureModuleEntry>(entry)();
  });
  return calls;
}

// SDL keeps a failed load's error text in storage of the calling thread, which it frees by
// itself only for the threads it started; this gives it back when a worker of ours ends.
struct SdlThreadStorage {
  ~SdlThreadStorage() { SDL_TLSCleanup(); }
};

void ReleaseSdlStorageAtThreadEnd() { static thread_local const SdlThreadStorage storage; }

HRESULT CheckSize(const ImageFormat& format, const BYTE* file, DWORD fileBytes, ImageSize* size) {
  if (!format.ReadSize(file, fileBytes, size) || size->width == 0 || size->height == 0) return WINCODEC_ERR_BADIMAGE;
  const std::uint64_t pixels = static_cast<std::uint64_t>(size->width) * size->height;
  if (pixels > kImageFileMaxPixels || !size->justified) return WINCODEC_ERR_IMAGETOOLARGE;
  return S_OK;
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
}

}  // namespace

HRESULT ImageFileReadSize(const BYTE* file, DWORD fileBytes, LONG* width, LONG* height) {
  if (width == nullptr || height == nullptr) return WINCODEC_E_INVALIDARG;
  *width = 0;
  *height = 0;
  if (file == nullptr) return WINCODEC_E_INVALIDARG;
  const ImageFormat* format = FindImageFormat(file, fileBytes);
  if (format == nullptr) return WINCODEC_ERR_COMPONENTNOTFOUND;
  ImageSize size;
  const HRESULT sized = CheckSize(*format, file, fileBytes, &size);
  if (FAILED(sized)) return sized;
  *width = static_cast<LONG>(size.width);
  *height = static_cast<LONG>(size.height);
  return S_OK;
}

HRESULT ImageFileDecodeOpen(HIMAGEFILEDECODER* decoder, const BYTE* file, DWORD fileBytes, LONG* width, LONG* height) {
  if (decoder == nullptr) return WINCODEC_E_INVALIDARG;
  *decoder = nullptr;
  const HRESULT sized = ImageFileReadSize(file, fileBytes, width, height);
  if (FAILED(sized)) return sized;
  const PictureModuleCalls* module = Module();
  if (module == nullptr) return WINCODEC_ERR_COMPONENTNOTFOUND;
  ReleaseSdlStorageAtThreadEnd();
  SDL_Surface* pixels = module->Decode(FindImageFormat(file, fileBytes)->coding, file, fileBytes);
  if (pixels == nullptr) return WINCODEC_ERR_BADIMAGE;
  auto* made = new (std::nothrow) HIMAGEFILEDECODER__{pixels};
  if (made == nullptr) {
    SDL_FreeSurface(pixels);
    return WINCODEC_E_OUTOFMEMORY;
  }
  *decoder = made;
  *width = pixels->w;
  *height = pixels->h;
  return S_OK;
}

HRESULT ImageFileDecodeCopyPixels(HIMAGEFILEDECODER decoder, BYTE* rows, DWORD strideBytes) {
  if (decoder == nullptr || rows == nullptr) return WINCODEC_E_INVALIDARG;
  const SDL_Surface* pixels = decoder->pixels;
  if (strideBytes < static_cast<DWORD>(pixels->w) * 3) return WINCODEC_E_INVALIDARG;
  for (int y = 0; y < pixels->h; ++y) {
    const auto* source = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(pixels->pixels) + y * pixels->pitch);
    WriteRow(source, pixels->w, rows + static_cast<std::size_t>(pixels->h - 1 - y) * strideBytes);
  }
  return S_OK;
}

HRESULT ImageFileDecodeClose(HIMAGEFILEDECODER decoder) {
  if (decoder == nullptr) return WINCODEC_E_INVALIDARG;
  SDL_FreeSurface(decoder->pixels);
  delete decoder;
  return S_OK;
}
