// Between the image file decoder and the module that decodes pictures (velmora-pictures.so, the
// one part of the programs that links SDL2_image): the module exports one function, named
// kPictureModuleEntry, that gives the calls below. The decoder tells the format and checks the
// picture's size before it calls the module, so that a file refused on those grounds never
// loads it.
#pragma once

#include "platform/kernel32/program_modules.h"
#include "platform/windows_types.h"

struct SDL_Surface;

// The formats' decoders; each is the format's own, so that a file of one format never reaches
// another's parser (SDL2_image's general loader follows content tests of its own: a WebP file
// with "<svg" in its first bytes went to the SVG parser).
enum class ImageCoding { kPng, kJpeg, kGif, kWebp, kTga };

constexpr char kPictureModuleFile[] = "velmora-pictures.so";
// The entry's name carries the version of these calls, so that a module of another version is
// refused by the name it lacks rather than called wrongly.
constexpr char kPictureModuleEntry[] = "VelmoraPictureModule1";

struct PictureModuleCalls {
  // The whole file decoded by that format's decoder, as ARGB8888 pixels (a palette's
  // transparent colour as alpha 0), which the caller frees with SDL_FreeSurface; null when it
  // does not decode. The file's bytes are read during the call only. Thread-safe.
  SDL_Surface* (*Decode)(ImageCoding coding, const BYTE* file, DWORD fileBytes);
};

extern "C" {
typedef const PictureModuleCalls* (*PictureModuleEntry)();
}
