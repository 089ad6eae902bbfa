// Stand-in for the part of Media Foundation's source reader (mfreadwrite) that the system uses,
// as flat calls of this layer rather than COM interfaces: the pictures of a movie file, asked
// for by time. FFmpeg's libraries read and decode the file, in a module of the program's own
// (movie_module.h) that the first movie opened loads, so that a program showing no movie never
// loads those libraries. When the module cannot be loaded, one line on standard error says
// why and every movie fails to open (MF_E_TOPO_CODEC_NOT_FOUND).
//
//   MovieReaderOpen       opens the file, decodes its first picture (so a file that does not
//                         decode is refused here) and starts the reader's decoding thread; the
//                         pictures come scaled to fit a box (keeping their shape)
//   MovieReaderFrameAt    the picture shown `timeMs` after the movie's start: the last whose
//                         time has come (the first before its time, the last after the end),
//                         copied as rows of a 24-bit bottom-up DIB when it is not the one the
//                         caller holds
//   MovieReaderClose
//
// The decoding thread keeps a few pictures ahead of the last one asked for (kMovieFramesAhead),
// so a movie holds that many pictures of memory. A time before the last one asked for, or far
// beyond the pictures ahead, makes the thread seek: to the key picture before the time, then
// decoding on to it. FrameAt waits until the picture for its time is known, so the pictures
// shown depend on the times asked for alone, never on how fast the thread runs.
// A movie's sound is not read. Only the file itself is opened (no other file or protocol a
// container may name), and only the demuxers of movie containers are tried.
// Thread-safe; a reader is used from one thread at a time.
#pragma once

#include <cstdint>

#include "platform/windows_types.h"

struct HMOVIEREADER__;
typedef HMOVIEREADER__* HMOVIEREADER;

constexpr int kMovieFramesAhead = 4;
// 8192 × 8192: the largest movie picture decoded.
constexpr DWORD kMovieMaxPixels = 8192u * 8192u;

struct MovieFormat {
  LONG nWidth;   // pixels of the pictures given: the movie's, scaled to fit the box
  LONG nHeight;
  LONG nSourceWidth;  // pixels of the movie's own pictures
  LONG nSourceHeight;
};

constexpr HRESULT MF_E_UNSUPPORTED_FORMAT = static_cast<HRESULT>(0xC00D36C4);  // no movie's content
constexpr HRESULT MF_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0xC00D36B2); // no picture decodes
constexpr HRESULT MF_E_NOT_FOUND = static_cast<HRESULT>(0xC00D36D5);           // the file cannot be opened
constexpr HRESULT MF_E_TOPO_CODEC_NOT_FOUND = static_cast<HRESULT>(0xC00D5212); // the decoder cannot be loaded
constexpr HRESULT MF_E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT MF_E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT MF_S_SAME_FRAME = 1;  // FrameAt: the caller already holds that picture

// `path` is opened as it stands (the caller resolves names). S_OK and the reader.
HRESULT MovieReaderOpen(const char* path, LONG boxWidth, LONG boxHeight, HMOVIEREADER* reader, MovieFormat* format);
// `frameId` holds the identity of the picture the caller holds (-1 for none). When the picture at
// timeMs is another, it is copied into `rows` (nHeight rows of `strideBytes`, the bottom row
// first, 3 bytes per pixel blue, green, red), *frameId becomes its identity, and the result is
// S_OK; else MF_S_SAME_FRAME and nothing is written.
HRESULT MovieReaderFrameAt(HMOVIEREADER reader, std::int64_t timeMs, BYTE* rows, DWORD strideBytes,
                           std::int64_t* frameId);
HRESULT MovieReaderClose(HMOVIEREADER reader);
