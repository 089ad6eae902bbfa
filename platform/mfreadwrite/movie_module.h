// Between the movie reader and the module that decodes movies (velmora-movies.so, the one part
// of the programs that links FFmpeg's libraries): the module exports one function, named
// kMovieModuleEntry, that gives the calls below. The reader checks the arguments it can check
// without a reader's state before it calls the module.
#pragma once

#include <cstdio>

#include "platform/kernel32/program_modules.h"
#include "platform/mfreadwrite/movie_reader.h"

constexpr char kMovieModuleFile[] = "velmora-movies.so";
// The entry's name carries the version of these calls, so that a module of another version is
// refused by the name it lacks rather than called wrongly.
constexpr char kMovieModuleEntry[] = "VelmoraMovieModule1";

struct MovieModuleCalls {
  // As MovieReaderOpen, on a file opened for reading, which the reader takes over (it is closed
  // on failure too). The box is not empty and the outputs are not null.
  HRESULT (*Open)(std::FILE* file, LONG boxWidth, LONG boxHeight, HMOVIEREADER* reader, MovieFormat* format);
  // As MovieReaderFrameAt and MovieReaderClose, on a reader of the module's.
  HRESULT (*FrameAt)(HMOVIEREADER reader, std::int64_t timeMs, BYTE* rows, DWORD strideBytes, std::int64_t* frameId);
  HRESULT (*Close)(HMOVIEREADER reader);
};

extern "C" {
typedef const MovieModuleCalls* (*MovieModuleEntry)();
}
