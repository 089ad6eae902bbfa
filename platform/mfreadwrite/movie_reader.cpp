// MovieReader: the calls of the movie module, opened the first time a movie is.
#include "platform/mfreadwrite/movie_reader.h"

#include <cstdio>
#include <mutex>

#include "platform/kernel32/file_names.h"
#include "platform/mfreadwrite/movie_module.h"

namespace {

// Null when the module cannot be opened, after one line on standard error saying why; every
// movie then fails to open.
const MovieModuleCalls* Module() {
  static std::once_flag once;
  static const MovieModuleCalls* calls = nullptr;
  std::call_once(once, [] {
    void* entry = FindProgramModuleEntry(kMovieModuleFile, kMovieModuleEntry, "movies cannot be shown");
    if (entry != nullptr) calls = reinterpret_cast<MovieModuleEntry>(entry)();
  });
  return calls;
}

}  // namespace

HRESULT MovieReaderOpen(const char* path, LONG boxWidth, LONG boxHeight, HMOVIEREADER* reader, MovieFormat* format) {
  if (reader == nullptr || format == nullptr) return MF_E_INVALIDARG;
  *reader = nullptr;
  if (path == nullptr || boxWidth <= 0 || boxHeight <= 0) return MF_E_INVALIDARG;
  std::FILE* file = OpenFileForReading(path, "rb");
  if (file == nullptr) return MF_E_NOT_FOUND;
  const MovieModuleCalls* module = Module();
  if (module == nullptr) {
    std::fclose(file);
    return MF_E_TOPO_CODEC_NOT_FOUND;
  }
  return module->Open(file, boxWidth, boxHeight, reader, format);
}

// A reader exists only when the module was opened.
HRESULT MovieReaderFrameAt(HMOVIEREADER reader, std::int64_t timeMs, BYTE* rows, DWORD strideBytes,
                           std::int64_t* frameId) {
  if (reader == nullptr) return MF_E_INVALIDARG;
  return Module()->FrameAt(reader, timeMs, rows, strideBytes, frameId);
}

HRESULT MovieReaderClose(HMOVIEREADER reader) {
  if (reader == nullptr) return MF_E_INVALIDARG;
  return Module()->Close(reader);
}
