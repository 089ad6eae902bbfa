// A movie file of any content opened by the movie reader, then asked for pictures forward, back
// and far past its end, as playback, a seek and a restart ask.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/mfreadwrite/movie_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteScratchFile("movie.mpg", data, size);
  HMOVIEREADER reader = nullptr;
  MovieFormat format{};
  if (MovieReaderOpen(path.c_str(), 256, 256, &reader, &format) != S_OK) return 0;
  const DWORD stride = static_cast<DWORD>(format.nWidth) * 3;
  std::vector<BYTE> rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(format.nHeight));
  std::int64_t id = -1;
  for (std::int64_t timeMs : {0, 40, 500, 100, 10000, 0, 60000}) {
    MovieReaderFrameAt(reader, timeMs, rows.data(), stride, &id);
  }
  MovieReaderClose(reader);
  return 0;
}
