// A RIFF/WAVE file of any content through CDSBuffer::Load, then played.
#include <cstddef>
#include <cstdint>

#include "fuzz/sound_file_run.h"
#include "sound/sound_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunSoundFile("sound.wav", data, size, &CDSBuffer::Load);
  return 0;
}
