/*
 * Runs each input through a sound buffer on one device, which the first call creates and later
 * calls share. An input that the loader refuses ends there; an accepted one is played and mixed
 * into samples that are then dropped.
 */
#include "fuzz/sound_file_run.h"

#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/dsound/dsound_control.h"
#include "sound/sound_buffer.h"

namespace {

constexpr std::size_t kMixedFrames = 4096;

IDirectSound* OfflineDevice() {
  static IDirectSound* device = [] {
    SilenceDebugOutput();
    DSoundSetOutput(DSoundOutput::kOffline);
    // Static, so that the address passed as the window handle outlives this lambda.
    static int window;
    IDirectSound* made = nullptr;
    if (DirectSoundCreate(nullptr, &made, nullptr) != DS_OK ||
        made->SetCooperativeLevel(reinterpret_cast<HWND>(&window), DSSCL_PRIORITY) != DS_OK) {
      std::abort();
    }
    return made;
  }();
  return device;
}

}  // namespace

void RunSoundFile(const char* name, const std::uint8_t* data, std::size_t size, int (CDSBuffer::*load)()) {
  IDirectSound* device = OfflineDevice();
  const std::string path = WriteScratchFile(name, data, size);
  CDSBuffer sound(device);
  sound.SetFileName(path.c_str());
  if ((sound.*load)() != 0) return;
  sound.Play();
  std::vector<std::int16_t> mixed(kMixedFrames * 2);
  DSoundMixOffline(mixed.data(), kMixedFrames);
}
