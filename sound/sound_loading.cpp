// Loading a sound by the file name a chart gives: the loader is chosen by the file's content,
// and a name that names no file is tried with the other extensions charts use.
#include <cstring>
#include <iterator>
#include <string>

#include "platform/kernel32/file_names.h"
#include "sound/debug_log.h"
#include "sound/decode_ahead.h"
#include "sound/sound_buffer.h"

namespace {

// Tried in this order when the named file does not exist. The resolver matches each
// case-insensitively.
const char* const kFallbackExtensions[] = {".ogg", ".wav", ".flac", ".mp3"};

}  // namespace

void CDSBuffer::SetFileName(const char* path) {
  std::strncpy(szFileName, path, kSoundFileNameBytes - 1);
  szFileName[kSoundFileNameBytes - 1] = '\0';
}

std::string SoundFileToLoad(const char* name) {
  std::string found;
  if (FindFileWithExtensions(name, kFallbackExtensions, std::size(kFallbackExtensions), found) &&
      found.size() < kSoundFileNameBytes) {
    return found;
  }
  return name;
}

int CDSBuffer::Load() {
  SetFileName(SoundFileToLoad(szFileName).c_str());
  if (LoadXA() == 0) return 0;
  DebugLogHold wavLines;
  const int wav = LoadWav();
  // A WAV file that failed part-way keeps the buffer it made (on a worker, would have made);
  // it can still be played.
  if (wav == 0 || pDSB != nullptr || (IsDecodingAhead(*this) && pAhead->bCreated)) {
    wavLines.Write();
    return wav == 0 ? 0 : 1;
  }
  // The WAV loader's lines say why only when no loader takes the file.
  DebugLogHold otherLines;
  const int other = LoadOtherFormat();
  if (other != 0) wavLines.Write();
  otherLines.Write();  // after the WAV loader's, as they were written
  return other;
}
