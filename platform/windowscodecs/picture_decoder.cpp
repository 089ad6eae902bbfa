// The picture module: SDL2_image's decoder of each format, the pixels converted to ARGB8888.
// Built as velmora-pictures.so; its only export is the entry picture_module.h names.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <mutex>

#include "platform/windowscodecs/picture_module.h"

namespace {

// SDL2_image's loaders record which libraries they have set up in a variable of its own; set
// every one up once, so that the loaders on several threads only read it.
void InitialiseLoadersOnce() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_WEBP); });
}

SDL_Surface* (*LoaderOf(ImageCoding coding))(SDL_RWops*) {
  switch (coding) {
    case ImageCoding::kPng: return IMG_LoadPNG_RW;
    case ImageCoding::kJpeg: return IMG_LoadJPG_RW;
    case ImageCoding::kGif: return IMG_LoadGIF_RW;
    case ImageCoding::kWebp: return IMG_LoadWEBP_RW;
    case ImageCoding::kTga: return IMG_LoadTGA_RW;
  }
  return nullptr;
}

SDL_Surface* Decode(ImageCoding coding, const BYTE* file, DWORD fileBytes) {
  SDL_Surface* (*load)(SDL_RWops*) = LoaderOf(coding);
  if (load == nullptr) return nullptr;
  InitialiseLoadersOnce();
  SDL_RWops* source = SDL_RWFromConstMem(file, static_cast<int>(fileBytes));
  if (source == nullptr) return nullptr;
  SDL_Surface* decoded = load(source);
  SDL_RWclose(source);
  if (decoded == nullptr) return nullptr;
  // A palette's transparent colour becomes alpha 0 in the conversion.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  return argb;
}

const PictureModuleCalls kCalls = {Decode};

}  // namespace

extern "C" VELMORA_MODULE_EXPORT const PictureModuleCalls* VelmoraPictureModule1() { return &kCalls; }
