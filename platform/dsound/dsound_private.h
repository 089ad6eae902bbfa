// Private to the DirectSound stand-in: the records behind the interface objects, the output
// backends, and what the source files of this folder call of one another.
//
//   device.cpp          DirectSoundCreate, IDirectSound, device lifetime
//   buffer.cpp          IDirectSoundBuffer (primary and secondary)
//   format.cpp          the PCM formats buffers accept; conversion to the device format
//   mixer.cpp           the mix of playing voices into device frames
//   schedule.cpp        timed starts and stops: the device's line from timer readings to frames
//   sdl_output.cpp      backend: an SDL2 audio device that pulls the mix on its thread
//   offline_output.cpp  backend: none; DSoundMixOffline pulls the mix
//   backends.cpp        the backends in the order a new device tries them
//   control.cpp         DSoundSetOutput, failure injection, the live-buffer count
//
// A frame is one sample for each channel. The device format is fixed: 44,100 Hz, 16-bit,
// stereo. A secondary buffer keeps its own bytes (what Lock hands out) and, from its first
// Unlock on, what the mixer reads: one copy converted to the device format, or, for a buffer
// already in the device format, its own bytes themselves, lent to the mixer until the next
// Lock gives it a copy of them instead. Positions the caller sees are mapped between the own
// and the device frames in proportion.
//
// Threads: the interfaces are called from one thread; a backend may run the mix on another.
// Whatever the mix reads or writes is marked "guarded by mixLock" and is touched only with
// the device's mixLock held, and only briefly. Own bytes lent to the mixer are only read, by
// both sides, until Lock has taken them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsound_control.h"

constexpr std::uint32_t kDeviceRateHz = 44100;
constexpr unsigned kDeviceChannels = 2;
constexpr std::size_t kDeviceFrameBytes = 4;  // 16-bit stereo
// Frames per mix pass and per SDL device buffer: 441 frames are exactly 10 ms, so a sound started
// by Play is heard within that, and SDL's disk driver, which waits a whole number of
// milliseconds per buffer, writes its file at nearly the rate it is heard.
constexpr std::size_t kMixChunkFrames = 441;
constexpr std::uint64_t kNoFrame = ~std::uint64_t{0};
// The schedule delay of a device that keeps its own line (schedule.cpp). A timed call must reach
// the device before the pass holding its frame is mixed, and a pass is mixed as much as a pass
// (10 ms) before its first frame's time, 1 ms earlier still while the device runs ahead of its
// line by as much as it may before the line is moved; the caller's reading itself may be up to
// 1 ms old (whole milliseconds). A call made at its reading thus takes effect on its frame;
// callers that time sounds of their own (the frame update) hand them over ahead of their
// readings.
constexpr std::uint32_t kCardScheduleDelayMs = 12;
// Timed starts a voice holds at once: enough for restarts of one sound 4 ms apart (1/192 of a
// measure at 300 BPM) handed over up to 30 ms ahead, over the schedule delay and a device the
// most behind its line that it may be (schedule.cpp); beyond that the latest replaces the last
// one held.
constexpr int kMaxPendingStarts = 64;

// What a backend keeps of one device: the backend's own struct, derived from this one, which
// its open makes and its close frees. Nothing outside the backend looks inside.
struct DSoundBackendState {};

// A backend, as DirectSoundCreate finds it in kDSoundBackends (backends.cpp): the first whose
// probe serves the output asked for (DSoundSetOutput) and whose open succeeds plays the device.
struct DSoundBackend {
  const char* name;
  bool (*serves)(DSoundOutput output);
  // Starts pulling the mix of `device`, setting device->backendState when the backend keeps
  // any; DSERR_NODRIVER when there is no output to open.
  HRESULT (*open)(DSoundDevice* device);
  // Returns once no mix of `device` runs and none will start; frees the backend's state.
  void (*close)(DSoundDevice* device);
  // How long after the timer reading it belongs to a timed Play or Stop takes effect
  // (schedule.cpp): kCardScheduleDelayMs for a device with a line of its own.
  std::uint32_t scheduleDelayMs;
  // Whether each pull's first frame is taken to fall on the clock's reading at the pull, as
  // for a caller that moves the clock itself; otherwise the device keeps its own line.
  bool passStartsAtPull;
};
extern const DSoundBackend kSdlAudioBackend;     // sdl_output.cpp
extern const DSoundBackend kOfflineBackend;      // offline_output.cpp
extern const DSoundBackend kOfflineCardBackend;  // offline_output.cpp
// In the order they are tried, ended by a null.
extern const DSoundBackend* const kDSoundBackends[];

// A secondary buffer's own samples come from calloc, at its first Lock (or whatever else first
// reads them): fresh memory arrives zeroed without a pass over it, and a buffer that is handed
// its bytes before it is locked (DSoundBufferTakeBytes) never has any of its own. A block a
// caller hands over is of the same C heap. A buffer and its duplicates
// (DuplicateSoundBuffer) share their own samples and the mixer's copy; while they do, none of
// them may be written.
struct FreeOwnSamples {
  void operator()(std::int16_t* samples) const { std::free(samples); }
};
using OwnSamples = std::shared_ptr<std::int16_t>;  // deleter: FreeOwnSamples
using DeviceSamples = std::shared_ptr<std::int16_t[]>;

// One buffer: the primary (it stands for the output and is never mixed) or a secondary.
struct DSoundVoice {
  IDirectSoundBuffer* iface = nullptr;  // what the caller holds; iface->voice_ == this
  DSoundDevice* device = nullptr;       // kept alive by this voice's hold
  ULONG refs = 1;
  bool primary = false;
  DWORD capsFlags = 0;    // creation flags as GetCaps reports them
  WAVEFORMATEX format{};  // own format (secondary buffers)
  DWORD sizeBytes = 0;    // own size, a whole number of blocks
  // Own data, sizeBytes long, held as 16-bit samples so that the mixer may read a buffer in the
  // device format in place; null until first needed (DSoundHaveOwnSamples). Shared with the
  // voice's duplicates.
  OwnSamples ownSamples;
  // The device copy of the bytes handed over with it (DSoundBufferTakeBytes), for the next
  // Unlock; interface thread only.
  std::unique_ptr<std::int16_t[]> madeCopy;
  std::size_t ownFrames = 0;
  std::size_t deviceFrames = 0;  // length in the device format; fixed at creation, >= 1
  bool ownLent = false;          // deviceSamples is ownSamples; interface thread only

  // Guarded by mixLock.
  const std::int16_t* deviceSamples = nullptr;  // deviceFrames stereo frames; null = silence
  DeviceSamples deviceCopy;                     // what deviceSamples points at unless lent
  std::size_t positionFrames = 0;               // play position in device frames, < deviceFrames
  float gain = 1.0f;                            // linear, from SetVolume
  bool playing = false;
  bool looping = false;
  // Timed starts and a timed stop (schedule.cpp), in frames counted as
  // DSoundDevice::mixedFrames. At each start, earliest first, the sound starts again from its
  // beginning (the first start of a resume: from positionFrames); until the first, a voice that
  // is sounding plays on and one that is not is silent. At stopFrame it stops where it is.
  std::uint64_t startFrames[kMaxPendingStarts] = {};
  int pendingStarts = 0;
  bool resumesAtStart = false;
  bool sounding = true;  // false before a timed start that begins the sound, and once it ended
  bool heldAtStop = false;  // a timed stop stopped it (rather than its end): a resume plays on
  bool timed = false;       // started by a timed Play, not a plain one (the device's silence)
  std::uint64_t stopFrame = kNoFrame;
  DSoundVoice* prevPlaying = nullptr;  // the device's list of playing voices
  DSoundVoice* nextPlaying = nullptr;

  BYTE* OwnBytes() const { return reinterpret_cast<BYTE*>(ownSamples.get()); }
  // True while a duplicate shares the own samples: they are read-only then.
  bool SharesSamples() const { return ownSamples.use_count() > 1; }
};

struct DSoundDevice {
  IDirectSound iface;  // what DirectSoundCreate hands out; iface.device_ == this
  ULONG refs = 1;      // references to iface
  int holds = 1;       // one for iface while refs > 0, one for each live buffer
  const DSoundBackend* backend = nullptr;
  DSoundBackendState* backendState = nullptr;  // the backend's own, while it is open
  DWORD cooperativeLevel = 0;      // 0 until SetCooperativeLevel
  DSoundVoice* primary = nullptr;  // the one primary buffer while it lives

  std::mutex mixLock;
  DSoundVoice* playingHead = nullptr;                   // guarded by mixLock
  float mixSamples[kMixChunkFrames * kDeviceChannels];  // guarded by mixLock
  // Guarded by mixLock: frames mixed since the device opened, the first of the next pass; and
  // the device's line (schedule.cpp), by which frame lineFrame is mixed at the clock's lineUs
  // and 44.1 frames a millisecond after it. No line until the first pass.
  std::uint64_t mixedFrames = 0;
  bool hasLine = false;
  std::int64_t lineUs = 0;
  std::uint64_t lineFrame = 0;
  std::uint64_t lastTimedFrame = 0;       // mixedFrames at the latest timed start or stop
  std::uint64_t lastTimedSoundFrame = 0;  // mixedFrames after the latest pass with a timed voice
  int quietPasses = 0;                     // passes since the line was last kept for timed sounds
  std::int64_t quietBestAhead = 0;         // the least late of the passes since the last few

  // The interface objects' constructors are private to this struct.
  static IDirectSoundBuffer* NewBufferInterface(DSoundVoice* voice);
  static void DeleteBufferInterface(IDirectSoundBuffer* iface);
  static DSoundVoice* VoiceOf(IDirectSoundBuffer* iface) { return iface->voice_; }
};

// device.cpp: a device lives while its interface is referenced or any of its buffers lives.
void DSoundDeviceHold(DSoundDevice* device);
void DSoundDeviceDrop(DSoundDevice* device);

// buffer.cpp: CreateSoundBuffer's two kinds; the description's size, `out` and `outer` are
// checked by the caller.
HRESULT DSoundCreatePrimary(DSoundDevice* device, const DSBUFFERDESC& desc, IDirectSoundBuffer** out);
HRESULT DSoundCreateSecondary(DSoundDevice* device, const DSBUFFERDESC& desc, IDirectSoundBuffer** out);
// A secondary buffer of the same device sharing `original`'s samples; stopped at position 0.
HRESULT DSoundDuplicateSecondary(DSoundVoice& original, IDirectSoundBuffer** out);

// buffer.cpp: allocates the own samples, zeroed, if the voice has none yet.
HRESULT DSoundHaveOwnSamples(DSoundVoice* voice);

// format.cpp
HRESULT DSoundCheckPcmFormat(const WAVEFORMATEX& format);
std::size_t DSoundDeviceFramesFor(std::size_t ownFrames, std::uint32_t rateHz);
// True for 44,100 Hz, 16-bit stereo, whose bytes the mixer can read as they are.
bool DSoundIsDeviceFormat(const WAVEFORMATEX& format);
// The own bytes of a voice in another format, converted: deviceFrames stereo frames.
HRESULT DSoundConvertToDevice(const DSoundVoice& voice, std::unique_ptr<std::int16_t[]>* samples);

// mixer.cpp
// Mixes `frames` frames into `interleaved` and advances the playing voices; takes mixLock.
void DSoundMix(DSoundDevice* device, std::int16_t* interleaved, std::size_t frames);
// Starts or stops the voice's part in the mix; the caller holds mixLock.
void DSoundSetPlaying(DSoundVoice* voice, bool playing);

// schedule.cpp; the caller holds mixLock.
// Moves the device's line to the clock's reading `passUs` at the start of a pass, where it
// has none or the device has drifted from it.
void DSoundFollowClock(DSoundDevice* device, std::int64_t passUs);
// Plain Play and Stop: no timed start or stop stays pending.
void DSoundClearSchedule(DSoundVoice* voice);

// control.cpp
DSoundOutput DSoundCurrentOutput();
// True when a failure of `call` was asked for: *result is then what the call returns.
bool DSoundTakeFailure(DSoundCall call, HRESULT* result);
// True while DSoundSimulateDeviceRemoved holds: no sound card is there.
bool DSoundDeviceSimulatedGone();
void DSoundCountBuffers(int change);

// alsa_messages.cpp: ALSA's own lines on standard error, off while a device is opened.
void QuietAlsaMessages();
void RestoreAlsaMessages();
