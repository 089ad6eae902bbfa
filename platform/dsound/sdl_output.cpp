// The SDL backend: an SDL2 audio device at the device format whose callback pulls the mix on
// SDL's audio thread. SDL_AUDIODRIVER chooses what plays it: a sound card, "dummy" (nothing,
// paced in real time) or "disk" (a file, see SDL_DISKAUDIOFILE and SDL_DISKAUDIODELAY).
#include <SDL.h>

#include "platform/dsound/dsound_private.h"

namespace {

void SDLCALL PullMix(void* userdata, Uint8* stream, int bytes) {
  DSoundMix(static_cast<DSoundDevice*>(userdata), reinterpret_cast<std::int16_t*>(stream),
            static_cast<std::size_t>(bytes) / kDeviceFrameBytes);
}

// No changes allowed: SDL converts to whatever the sound card takes, so the callback always
// sees 44,100 Hz, 16-bit stereo in passes of kMixChunkFrames frames.
HRESULT OpenSdl(DSoundDevice* device) {
  // Audio brings up SDL's events, whose SIGINT and SIGTERM handlers would keep those signals
  // from ending the program: their default action stays.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kDeviceRateHz);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kDeviceChannels;
  wanted.samples = kMixChunkFrames;
  wanted.callback = PullMix;
  wanted.userdata = device;
  SDL_AudioSpec obtained;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return DSERR_NODRIVER;
  }
  device->sdlDeviceId = id;
  SDL_PauseAudioDevice(id, 0);
  return DS_OK;
}

// SDL_CloseAudioDevice waits for a running callback and stops the audio thread.
void CloseSdl(DSoundDevice* device) {
  SDL_CloseAudioDevice(device->sdlDeviceId);
  device->sdlDeviceId = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

const DSoundBackend kSdlAudioBackend = {OpenSdl, CloseSdl};
