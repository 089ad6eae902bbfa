// The SDL backend: an SDL2 audio device at the device format whose callback pulls the mix on
// SDL's audio thread. SDL_AUDIODRIVER chooses what plays it: a sound card, "dummy" (nothing,
// paced in real time) or "disk" (a file, see SDL_DISKAUDIOFILE and SDL_DISKAUDIODELAY).
//
// A sound card can go away while open (a USB headset pulled). SDL then stops playing the
// device but goes on calling its callback in real time, so the mix, and every position the
// program reads, goes on unheard. A watch thread per device notices (the device's status turns
// to stopped), says so once on standard error, and from then on tries to open the default
// device again; when that works it closes the lost one and the mix is heard again. Opening
// blocks nobody: the interfaces never wait for the watch, only CloseSdl does, for its end.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>

#include "platform/dsound/dsound_private.h"

// The backend's state of one device, from OpenSdl to CloseSdl. The watch thread alone changes
// deviceId while it runs; CloseSdl reads it after the thread has ended.
struct SdlAudioState : DSoundBackendState {
  std::uint32_t deviceId = 0;  // the open SDL audio device; 0 when none is
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;  // guarded by lock
  SDL_Thread* thread = nullptr;  // an SDL thread, so that SDL frees what it keeps per thread
};

namespace {

SdlAudioState& StateOf(DSoundDevice* device) { return *static_cast<SdlAudioState*>(device->backendState); }

// Often enough that a returning headset is heard again at once, rarely enough to cost nothing.
constexpr auto kWatchPeriod = std::chrono::milliseconds(100);

void SDLCALL PullMix(void* userdata, Uint8* stream, int bytes) {
  DSoundMix(static_cast<DSoundDevice*>(userdata), reinterpret_cast<std::int16_t*>(stream),
            static_cast<std::size_t>(bytes) / kDeviceFrameBytes);
}

// No changes allowed: SDL converts to whatever the sound card takes, so the callback always
// sees 44,100 Hz, 16-bit stereo in passes of kMixChunkFrames frames. 0 when none opens.
// The device's line is drawn from the times of these calls (PullMix reads the clock).
SDL_AudioDeviceID OpenDefaultDevice(DSoundDevice* device) {
  if (DSoundDeviceSimulatedGone()) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kDeviceRateHz);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kDeviceChannels;
  wanted.samples = kMixChunkFrames;
  wanted.callback = PullMix;
  wanted.userdata = device;
  SDL_AudioSpec obtained;
  // A missing card is said once in the program's words, not in ALSA's at every try; ALSA's later
  // lines (an underrun, say) stay.
  QuietAlsaMessages();
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  RestoreAlsaMessages();
  if (id != 0) SDL_PauseAudioDevice(id, 0);
  return id;
}

bool DeviceGone(SDL_AudioDeviceID id) {
  return DSoundDeviceSimulatedGone() || SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED;
}

// The lost device keeps pulling the mix, unheard, until the new one pulls it; the two may
// overlap by a pass, which mixLock keeps apart. Drivers that open one device at a time refuse
// the new one while the lost one is open: when they list a device, the lost one is closed first
// (SDL_CloseAudioDevice waits for a running callback), and until a device opens nothing pulls.
bool ReopenLost(DSoundDevice* device) {
  SdlAudioState& state = StateOf(device);
  SDL_AudioDeviceID old = static_cast<SDL_AudioDeviceID>(state.deviceId);
  SDL_AudioDeviceID id = OpenDefaultDevice(device);
  if (id == 0 && old != 0 && SDL_GetNumAudioDevices(0) > 0) {
    SDL_CloseAudioDevice(old);
    old = 0;
    id = OpenDefaultDevice(device);
  }
  if (id == 0) {
    state.deviceId = old;
    return false;
  }
  if (old != 0) SDL_CloseAudioDevice(old);
  state.deviceId = id;
  std::fprintf(stderr, "velmora: a sound device is back; sound is heard again\n");
  return true;
}

int SDLCALL Watch(void* data) {
  DSoundDevice* device = static_cast<DSoundDevice*>(data);
  SdlAudioState& watch = StateOf(device);
  bool lost = false;
  std::unique_lock<std::mutex> hold(watch.lock);
  while (!watch.wake.wait_for(hold, kWatchPeriod, [&] { return watch.stop; })) {
    if (!lost && DeviceGone(static_cast<SDL_AudioDeviceID>(watch.deviceId))) {
      lost = true;
      std::fprintf(stderr, "velmora: the sound device is gone; playing on without sound until one returns\n");
    } else if (lost && !DSoundDeviceSimulatedGone()) {
      lost = !ReopenLost(device);
    }
  }
  return 0;
}

// SDL_CloseAudioDevice waits for a running callback and stops the audio thread.
void CloseDevice(DSoundDevice* device) {
  SdlAudioState* state = &StateOf(device);
  if (state->deviceId != 0) SDL_CloseAudioDevice(static_cast<SDL_AudioDeviceID>(state->deviceId));
  delete state;
  device->backendState = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

HRESULT OpenSdl(DSoundDevice* device) {
  // Audio brings up SDL's events, whose SIGINT and SIGTERM handlers would keep those signals
  // from ending the program: their default action stays.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
  SdlAudioState* state = new (std::nothrow) SdlAudioState;
  if (state == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return DSERR_NODRIVER;
  }
  device->backendState = state;
  state->deviceId = OpenDefaultDevice(device);
  if (state->deviceId != 0) {
    state->thread = SDL_CreateThread(Watch, "velmora sound watch", device);
    if (state->thread != nullptr) return DS_OK;
  }
  CloseDevice(device);
  return DSERR_NODRIVER;
}

void CloseSdl(DSoundDevice* device) {
  SdlAudioState& state = StateOf(device);
  {
    std::lock_guard<std::mutex> hold(state.lock);
    state.stop = true;
  }
  state.wake.notify_one();
  SDL_WaitThread(state.thread, nullptr);
  CloseDevice(device);
}

bool ServesDevice(DSoundOutput output) { return output == DSoundOutput::kDevice; }

}  // namespace

const DSoundBackend kSdlAudioBackend = {"sdl", ServesDevice, OpenSdl, CloseSdl, kCardScheduleDelayMs, false};
