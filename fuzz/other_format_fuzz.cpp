// A file of any content through the loader of Ogg Vorbis, Opus, FLAC and MP3, then played.
#include <cstddef>
#include <cstdint>

#include "fuzz/sound_file_run.h"
#include "sound/sound_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunSoundFile("sound.ogg", data, size, &CDSBuffer::LoadOtherFormat);
  return 0;
}
