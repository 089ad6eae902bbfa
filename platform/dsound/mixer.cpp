// The mix: the playing voices of a device summed in float and clipped once, at the end, to
// 16 bits.
//
// Runs on whichever thread pulls the output (SDL's audio thread, or the caller of
// DSoundMixOffline), holds the device's mixLock for one pass of at most kMixChunkFrames
// frames at a time, and allocates nothing.
#include <algorithm>
#include <cmath>

#include "platform/dsound/dsound_private.h"
#include "platform/kernel32/clock.h"

namespace {

constexpr std::size_t kCacheLineBytes = 64;
constexpr std::size_t kSamplesPerCacheLine = kCacheLineBytes / sizeof(std::int16_t);

// A stretch of a voice's device samples that the current pass reads.
struct Run {
  const std::int16_t* samples = nullptr;  // null: nothing to read (silent, or no voice)
  std::size_t count = 0;                  // samples, both channels
};

// Frames from the voice's position on, as far as `frames` or the end of its data allows.
std::size_t RunFrames(const DSoundVoice& voice, std::size_t frames) {
  return std::min(frames, voice.deviceFrames - voice.positionFrames);
}

// The samples the voice adds in its next run; none when it is silent (or absent).
Run RunOf(const DSoundVoice* voice, std::size_t frames) {
  if (voice == nullptr || voice->deviceSamples == nullptr || voice->gain <= 0.0f) return Run{};
  return Run{voice->deviceSamples + voice->positionFrames * kDeviceChannels,
             RunFrames(*voice, frames) * kDeviceChannels};
}

// sums += samples × gain. At unit gain, sums of 16-bit samples are exact in float, so mixes
// compare sample for sample.
//
// Each pass reads a short run from each of hundreds of voices, too short for the hardware to
// see the next one coming, so one cache line of the next voice's run (`upcoming`) is fetched
// for every line summed here.
__attribute__((always_inline)) inline void AddScaledBody(float* __restrict sums,
                                                         const std::int16_t* __restrict samples,
                                                         std::size_t count, float gain, const Run& upcoming) {
  std::size_t i = 0;
  for (; i + kSamplesPerCacheLine <= count; i += kSamplesPerCacheLine) {
    if (i < upcoming.count) __builtin_prefetch(upcoming.samples + i);
    for (std::size_t j = i; j < i + kSamplesPerCacheLine; ++j) {
      sums[j] += static_cast<float>(samples[j]) * gain;
    }
  }
  for (; i < count; ++i) sums[i] += static_cast<float>(samples[i]) * gain;
}

using AddScaledFunction = void (*)(float*, const std::int16_t*, std::size_t, float, const Run&);

void AddScaledPlain(float* sums, const std::int16_t* samples, std::size_t count, float gain,
                    const Run& upcoming) {
  AddScaledBody(sums, samples, count, gain, upcoming);
}

__attribute__((target("avx2"))) void AddScaledAvx2(float* sums, const std::int16_t* samples,
                                                   std::size_t count, float gain, const Run& upcoming) {
  AddScaledBody(sums, samples, count, gain, upcoming);
}

// Chosen on first use rather than by an ifunc, which runs before sanitizers are ready.
void AddScaled(float* sums, const std::int16_t* samples, std::size_t count, float gain, const Run& upcoming) {
  static const AddScaledFunction chosen = __builtin_cpu_supports("avx2") ? AddScaledAvx2 : AddScaledPlain;
  chosen(sums, samples, count, gain, upcoming);
}

// Adds the voice's next `frames` frames, wrapping where its data ends; false when it ended
// there, not looping (its position is then 0 again).
bool SoundOn(DSoundVoice* voice, float* sums, std::size_t frames, const Run& upcoming) {
  std::size_t doneFrames = 0;
  while (doneFrames < frames) {
    const std::size_t runFrames = RunFrames(*voice, frames - doneFrames);
    const Run run = RunOf(voice, runFrames);
    if (run.samples != nullptr) {
      AddScaled(sums + doneFrames * kDeviceChannels, run.samples, run.count, voice->gain, upcoming);
    }
    doneFrames += runFrames;
    voice->positionFrames += runFrames;
    if (voice->positionFrames == voice->deviceFrames) {
      voice->positionFrames = 0;  // a sound that ended plays from its start next time
      if (!voice->looping) return false;
    }
  }
  return true;
}

// Adds frames [from, to) of the pass while the voice sounds.
void PlayOn(DSoundVoice* voice, float* sums, std::size_t from, std::size_t to, const Run& upcoming) {
  if (voice->sounding && from < to) voice->sounding = SoundOn(voice, sums + from * kDeviceChannels, to - from, upcoming);
}

// The timed start at hand: the sound begins again from its start, or, resumed, where it was.
void StartNow(DSoundVoice* voice) {
  if (!voice->resumesAtStart) voice->positionFrames = 0;
  voice->resumesAtStart = false;
  voice->sounding = true;
  std::copy(voice->startFrames + 1, voice->startFrames + voice->pendingStarts, voice->startFrames);
  --voice->pendingStarts;
}

// Adds the voice's part of the pass that starts at device frame `passFrame`, through its timed
// starts and stop; it leaves the mix at a stop, or when its sound ended with no start to come.
void MixVoice(DSoundVoice* voice, float* sums, std::size_t frames, std::uint64_t passFrame, const Run& upcoming) {
  const std::uint64_t passEnd = passFrame + frames;
  std::size_t at = 0;
  while (voice->pendingStarts > 0 && voice->startFrames[0] < passEnd) {
    const std::size_t startAt = static_cast<std::size_t>(std::max(voice->startFrames[0], passFrame) - passFrame);
    PlayOn(voice, sums, at, startAt, upcoming);
    StartNow(voice);
    at = startAt;
  }
  const bool stops = voice->stopFrame < passEnd;
  const std::size_t end = stops ? std::max<std::size_t>(static_cast<std::size_t>(voice->stopFrame - passFrame), at) : frames;
  PlayOn(voice, sums, at, end, upcoming);
  if (stops || (!voice->sounding && voice->pendingStarts == 0)) {
    const bool held = stops && voice->sounding;
    DSoundClearSchedule(voice);
    voice->heldAtStop = held;
    DSoundSetPlaying(voice, false);
  }
}

void ClipTo16Bits(const float* sums, std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::int16_t>(std::lrint(std::clamp(sums[i], -32768.0f, 32767.0f)));
  }
}

void MixPass(DSoundDevice* device, std::int16_t* interleaved, std::size_t frames) {
  float* sums = device->mixSamples;
  std::fill(sums, sums + frames * kDeviceChannels, 0.0f);
  bool timedSound = false;
  for (DSoundVoice* voice = device->playingHead; voice != nullptr;) {
    DSoundVoice* next = voice->nextPlaying;  // read first: a voice that ends leaves the list
    timedSound = timedSound || voice->timed;
    MixVoice(voice, sums, frames, device->mixedFrames, RunOf(next, frames));
    voice = next;
  }
  ClipTo16Bits(sums, interleaved, frames * kDeviceChannels);
  device->mixedFrames += frames;
  if (timedSound) device->lastTimedSoundFrame = device->mixedFrames;
}

}  // namespace

void DSoundMix(DSoundDevice* device, std::int16_t* interleaved, std::size_t frames) {
  const std::int64_t pullUs = PlatformClockNowUs();
  std::int64_t passUs = pullUs;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t passFrames = std::min(frames - done, kMixChunkFrames);
    {
      std::lock_guard<std::mutex> hold(device->mixLock);
      DSoundFollowClock(device, passUs);
      MixPass(device, interleaved + done * kDeviceChannels, passFrames);
    }
    done += passFrames;
    passUs = pullUs + static_cast<std::int64_t>(done) * 1000000 / kDeviceRateHz;
  }
}

void DSoundSetPlaying(DSoundVoice* voice, bool playing) {
  DSoundDevice* device = voice->device;
  if (playing) {
    voice->prevPlaying = nullptr;
    voice->nextPlaying = device->playingHead;
    if (device->playingHead != nullptr) device->playingHead->prevPlaying = voice;
    device->playingHead = voice;
  } else {
    DSoundVoice*& before =
        voice->prevPlaying != nullptr ? voice->prevPlaying->nextPlaying : device->playingHead;
    before = voice->nextPlaying;
    if (voice->nextPlaying != nullptr) voice->nextPlaying->prevPlaying = voice->prevPlaying;
    voice->prevPlaying = nullptr;
    voice->nextPlaying = nullptr;
  }
  voice->playing = playing;
}
