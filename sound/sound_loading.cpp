// Loading a sound by the file name a chart gives: the loader is chosen by the file's content,
// and a name that names no file is tried with the other extensions charts use.
#include <cstring>
#include <string>

#include "platform/kernel32/file_names.h"
#include "sound/decode_ahead.h"
#include "sound/sound_buffer.h"

namespace {

// Tried in this order when the named file does not exist: charts often say kick.wav and ship
// kick.ogg. The resolver matches each case-insensitively.
const char* const kFallbackExtensions[] = {".ogg", ".wav", ".flac", ".mp3"};

bool Exists(const std::string& name) {
  std::string path;
  return ResolveFileName(name.c_str(), path);
}

// The name up to its extension: the last '.' that follows the last separator.
std::string Stem(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t separator = name.find_last_of("/\\");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return name;
  return name.substr(0, dot);
}

}  // namespace

void CDSBuffer::SetFileName(const char* path) {
  std::strncpy(szFileName, path, kSoundFileNameBytes - 1);
  szFileName[kSoundFileNameBytes - 1] = '\0';
}

int CDSBuffer::Load() {
  const std::string named(szFileName);
  if (!named.empty() && !Exists(named)) {
    for (const char* extension : kFallbackExtensions) {
      const std::string candidate = Stem(named) + extension;
      if (candidate.size() < kSoundFileNameBytes && Exists(candidate)) {
        SetFileName(candidate.c_str());
        break;
      }
    }
  }
  if (LoadXA() == 0) return 0;
  if (LoadWav() == 0) return 0;
  // A WAV file that failed part-way keeps the buffer it made; it can still be played. On a
  // worker, a run that came to a decode step has done what it was for.
  if (pDSB != nullptr || (IsDecodingAhead(*this) && pAhead->bDone)) return 1;
  return LoadOtherFormat();
}
