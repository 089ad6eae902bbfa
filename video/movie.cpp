/*
 * Recognises movie files by name, estimates the memory an open one holds, and keeps a reader that
 * decodes pictures straight into the pixel buffer of the movie's own image. Open must succeed
 * before ShowFrameAt can change anything. The reader handle stays non-null only while a reader is
 * open, and the destructor relies on that.
 */
#include "video/movie.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/kernel32/file_names.h"

namespace {

const char* const kMovieExtensions[] = {".mpg", ".mpeg", ".mp4", ".wmv", ".avi", ".m1v", ".webm", ".mkv"};

bool EndsWithIgnoringCase(const std::string& name, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  // Without this check the unsigned index below would wrap for names shorter than the suffix.
  if (name.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // Only the name is lowered, so suffixes must be lower case. The cast keeps bytes above 127
    // from reaching tolower as negative values, which is undefined.
    if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsMovieFileName(const char* name) {
  if (name == nullptr) return false;
  const std::string text(name);
  for (const char* extension : kMovieExtensions) {
    if (EndsWithIgnoringCase(text, extension)) return true;
  }
  return false;
}

std::uint64_t MovieHeldBytes(const MovieFormat& format) {
  constexpr std::uint64_t kOwnPictures = kMovieFramesAhead + 4;
  constexpr std::uint64_t kDecoderHalfBytesPerPixel = 3 * 18;  // 18 pictures of 1.5 bytes a pixel, in halves
  constexpr std::uint64_t kDecoderFixedBytes = 1u << 20;
  const std::uint64_t fitted = static_cast<std::uint64_t>(format.nWidth) * static_cast<std::uint64_t>(format.nHeight) * 3;
  const std::uint64_t source = static_cast<std::uint64_t>(format.nSourceWidth) * static_cast<std::uint64_t>(format.nSourceHeight);
  // The decoder's share is 27 bytes per source pixel: 256 × 192 gives 49,152 × 54 / 2 = 1,327,104.
  return kOwnPictures * fitted + source * kDecoderHalfBytesPerPixel / 2 + kDecoderFixedBytes;
}

CMovie::CMovie() : nLoadError(kDibLoaded), hReader(nullptr), nShownId(-1) {}

CMovie::~CMovie() {
  if (hReader != nullptr) MovieReaderClose(hReader);
}

int CMovie::Open(const char* path, const DibByteGate& admit) {
  std::string resolved;
  if (path == nullptr || !ResolveFileName(path, resolved)) {
    nLoadError = kDibNotFound;
    return 1;
  }
  MovieFormat format{};
  const HRESULT opened = MovieReaderOpen(resolved.c_str(), kMovieBoxPixels, kMovieBoxPixels, &hReader, &format);
  if (FAILED(opened)) {
    hReader = nullptr;
    nLoadError = opened == MF_E_NOT_FOUND ? kDibNotFound : kDibRefused;
    return 1;
  }
  if (admit != nullptr && !admit(MovieHeldBytes(format))) {
    MovieReaderClose(hReader);
    hReader = nullptr;
    nLoadError = kDibOverBudget;
    return 1;
  }
  // On failure the reader stays open until the destructor closes it.
  if (frame_.CreateBlank(path, format.nWidth, format.nHeight) != 0) {
    nLoadError = kDibRefused;
    return 1;
  }
  ShowFrameAt(0);
  return 0;
}

bool CMovie::ShowFrameAt(int timeMs) {
  if (hReader == nullptr || frame_.pBits == nullptr) return false;
  // Compared with S_OK because SUCCEEDED would also accept codes such as S_FALSE.
  return MovieReaderFrameAt(hReader, timeMs, frame_.pBits, frame_.RowBytes(), &nShownId) == S_OK;
}
