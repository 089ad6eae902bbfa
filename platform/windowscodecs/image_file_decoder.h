// Stand-in for the part of the Windows Imaging Component (windowscodecs) that the system
// uses, as flat calls of this layer rather than COM interfaces: decoding a whole image file of
// the formats charts ship besides BMP into the pixel rows of a 24-bit DIB, which the system
// then holds as it holds a BMP file of those pixels. SDL2_image's decoders do the decoding, in
// a module of the program's own (picture_module.h) that the first such file to be decoded
// loads, so that a program showing only BMP files never loads those libraries. When the module
// cannot be loaded, one line on standard error says why and every such file is refused
// (WINCODEC_ERR_COMPONENTNOTFOUND).
//
//   ImageFileReadSize          tells the format from the file's content and reads the picture's
//                              size from its header, decoding nothing
//   ImageFileDecodeOpen        tells the format from the file's content and decodes it whole:
//                              PNG, JPEG, GIF (its first frame), WebP, and TGA (which has no
//                              signature: tried last, on its header's values); gives its size
//   ImageFileDecodeCopyPixels  writes its rows, the bottom row first, 3 bytes per pixel (blue,
//                              green, red), as a 24-bit bottom-up DIB holds them
//   ImageFileDecodeClose
//
// Transparency: each pixel is laid over black by its alpha (or the format's transparent
// colour), so a fully transparent pixel is black, the colour the picture's layers key on, and
// a partly transparent one is its colour darkened by its alpha, opaque.
//
// Size: the picture's width and height come from the file's header before anything is
// decoded; a picture of more than kImageFileMaxPixels pixels, or of more than its file's bytes
// can stand for in its format (PNG through deflate, GIF through LZW, TGA raw or run-length),
// is refused without being decoded.
// Thread-safe; a decoder is used from one thread at a time.
#pragma once

#include "platform/windows_types.h"

struct HIMAGEFILEDECODER__;
typedef HIMAGEFILEDECODER__* HIMAGEFILEDECODER;

// 4096 × 4096: 48 MiB as a 24-bit DIB.
constexpr DWORD kImageFileMaxPixels = 4096u * 4096u;

// No format's content, or no decoder for it (the module cannot be loaded).
constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = static_cast<HRESULT>(0x88982F50);
constexpr HRESULT WINCODEC_ERR_BADIMAGE = static_cast<HRESULT>(0x88982F60);           // the decoder refused it
constexpr HRESULT WINCODEC_ERR_IMAGETOOLARGE = static_cast<HRESULT>(0x88982F61);      // past the size bounds
constexpr HRESULT WINCODEC_E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT WINCODEC_E_INVALIDARG = static_cast<HRESULT>(0x80070057);

// S_OK (0) and the picture's size in pixels when ImageFileDecodeOpen would go on to decode the
// file; else the error it would give without decoding. A caller can so see what a picture will
// take before any pixel is allocated.
HRESULT ImageFileReadSize(const BYTE* file, DWORD fileBytes, LONG* width, LONG* height);
// S_OK (0) and the decoder, with the picture's size in pixels; on failure one of the errors
// above and no decoder. The file's bytes are read during the call only.
HRESULT ImageFileDecodeOpen(HIMAGEFILEDECODER* decoder, const BYTE* file, DWORD fileBytes, LONG* width, LONG* height);
// Writes the picture's rows into `rows`, `strideBytes` apart (at least 3 × width).
HRESULT ImageFileDecodeCopyPixels(HIMAGEFILEDECODER decoder, BYTE* rows, DWORD strideBytes);
HRESULT ImageFileDecodeClose(HIMAGEFILEDECODER decoder);
