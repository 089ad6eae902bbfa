// The mix: the playing voices of a device summed in float and clipped once, at the end, to
// 16 bits.
//
// Runs on whichever thread pulls the output (SDL's audio thread, or the caller of
// DSoundMixOffline), holds the device's mixLock for one pass of at most kMixChunkFrames
// frames at a time, and allocates nothing.
#include <algorithm>
#include <cmath>

#include "platform/dsound/dsound_private.h"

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

// Adds the voice's next `frames` frames, wrapping or ending where its data ends.
void MixVoice(DSoundVoice* voice, float* sums, std::size_t frames, const Run& upcoming) {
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
      if (!voice->looping) {
        DSoundSetPlaying(voice, false);
        return;
      }
    }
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
  for (DSoundVoice* voice = device->playingHead; voice != nullptr;) {
    DSoundVoice* next = voice->nextPlaying;  // read first: a voice that ends leaves the list
    MixVoice(voice, sums, frames, RunOf(next, frames));
    voice = next;
  }
  ClipTo16Bits(sums, interleaved, frames * kDeviceChannels);
}

}  // namespace

void DSoundMix(DSoundDevice* device, std::int16_t* interleaved, std::size_t frames) {
  while (frames > 0) {
    const std::size_t passFrames = std::min(frames, kMixChunkFrames);
    {
      std::lock_guard<std::mutex> hold(device->mixLock);
      MixPass(device, interleaved, passFrames);
    }
    interleaved += passFrames * kDeviceChannels;
    frames -= passFrames;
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
