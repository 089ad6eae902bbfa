// Mixing one second of output (44,100 stereo frames) with 32, 128 and 576 voices playing: the
// DirectSound stand-in's mixer beside SDL_mixer mixing the same voices in the same run.
//
// Both get the same work: looping 16-bit stereo 44,100 Hz sounds of 0.5 to 1.5 s at full
// volume, mixed in passes of 512 frames. Only the mix is timed:
//   - the stand-in: DSoundMixOffline pulling one second from an offline device (its lock,
//     the sums and the final clip included);
//   - SDL_mixer: its own mix callback, running on SDL's disk driver into /dev/null as fast as
//     it can, timed from the music hook (called first in each pass, before the channels are
//     mixed) to the post-mix hook (called last). The time is scaled to exactly 44,100 frames.
// Each iteration is one second of output, so its time in ms / 10 is the percentage of one
// core's real time. The table at the end gives the ratio of the two in this run.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsound_control.h"

namespace {

constexpr int kRateHz = 44100;
constexpr std::size_t kSecondFrames = 44100;
constexpr int kPassFrames = 512;
constexpr std::size_t kFrameBytes = 4;

using Clock = std::chrono::steady_clock;

// Voice `index`'s sound: 0.5 to 1.5 s of quiet noise (so sums seldom clip), stereo frames.
std::vector<std::int16_t> VoiceSamples(int index) {
  const std::size_t frames = kSecondFrames / 2 + (static_cast<std::size_t>(index) * 7919) % kSecondFrames;
  std::vector<std::int16_t> samples(frames * 2);
  std::uint32_t seed = 2166136261u + static_cast<std::uint32_t>(index);
  for (std::int16_t& sample : samples) {
    seed = seed * 1664525u + 1013904223u;
    sample = static_cast<std::int16_t>(static_cast<std::int32_t>(seed >> 16) % 1024 - 512);
  }
  return samples;
}

// --- the DirectSound stand-in ---

IDirectSoundBuffer* NewPlayingBuffer(IDirectSound* sound, const std::vector<std::int16_t>& samples) {
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRateHz, kRateHz * 4, 4, 16, 0};
  DSBUFFERDESC desc{kDsBufferDescBytes,
                    DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME,
                    static_cast<DWORD>(samples.size() * 2),
                    0,
                    &format,
                    {}};
  IDirectSoundBuffer* buffer = nullptr;
  if (FAILED(sound->CreateSoundBuffer(&desc, &buffer, nullptr))) return nullptr;
  LPVOID block;
  DWORD blockBytes;
  buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
  std::memcpy(block, samples.data(), blockBytes);
  buffer->Unlock(block, blockBytes, nullptr, 0);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  return buffer;
}

void BM_DSoundMix(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  DSoundSetOutput(DSoundOutput::kOffline);
  IDirectSound* sound = nullptr;
  if (FAILED(DirectSoundCreate(nullptr, &sound, nullptr))) {
    state.SkipWithError("DirectSoundCreate failed");
    return;
  }
  std::vector<IDirectSoundBuffer*> buffers;
  for (int i = 0; i < voices; ++i) buffers.push_back(NewPlayingBuffer(sound, VoiceSamples(i)));
  std::vector<std::int16_t> out(kSecondFrames * 2);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    DSoundMixOffline(out.data(), kSecondFrames);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    benchmark::DoNotOptimize(out.data());
  }
  for (IDirectSoundBuffer* buffer : buffers) {
    if (buffer != nullptr) buffer->Release();
  }
  sound->Release();
  state.counters["voices"] = voices;
}

// --- SDL_mixer ---

// Written by SDL's audio thread; the benchmark thread arms a measurement and waits for it.
struct MixTiming {
  Clock::time_point passStart;  // audio thread only
  std::atomic<bool> armed{false};
  std::atomic<long long> nanoseconds{0};
  std::atomic<long long> frames{0};
} g_timing;

void SDLCALL PassStarts(void*, Uint8*, int) { g_timing.passStart = Clock::now(); }

void SDLCALL PassEnds(void*, Uint8*, int bytes) {
  if (!g_timing.armed) return;
  g_timing.nanoseconds +=
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - g_timing.passStart).count();
  g_timing.frames += bytes / static_cast<int>(kFrameBytes);
  if (g_timing.frames >= static_cast<long long>(kSecondFrames)) g_timing.armed = false;
}

double TimeOneSecondOfSdlMixer() {
  g_timing.nanoseconds = 0;
  g_timing.frames = 0;
  g_timing.armed = true;
  while (g_timing.armed) std::this_thread::sleep_for(std::chrono::microseconds(100));
  return g_timing.nanoseconds * 1e-9 * kSecondFrames / static_cast<double>(g_timing.frames);
}

bool OpenSdlMixer(int voices) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  if (Mix_OpenAudioDevice(kRateHz, AUDIO_S16SYS, 2, kPassFrames, nullptr, 0) != 0) return false;
  Mix_AllocateChannels(voices);
  Mix_HookMusic(PassStarts, nullptr);
  Mix_SetPostMix(PassEnds, nullptr);
  return true;
}

void BM_SdlMixerMix(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<std::vector<std::int16_t>> sounds;
  for (int i = 0; i < voices; ++i) sounds.push_back(VoiceSamples(i));
  if (!OpenSdlMixer(voices)) {
    state.SkipWithError(Mix_GetError());
    return;
  }
  std::vector<Mix_Chunk*> chunks;
  for (int i = 0; i < voices; ++i) {
    std::vector<std::int16_t>& samples = sounds[static_cast<std::size_t>(i)];
    chunks.push_back(
        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()), static_cast<Uint32>(samples.size() * 2)));
    Mix_PlayChannel(i, chunks.back(), -1);
  }
  for (auto _ : state) state.SetIterationTime(TimeOneSecondOfSdlMixer());
  Mix_HaltChannel(-1);
  Mix_CloseAudio();  // stops the audio thread before the chunks go
  for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  state.counters["voices"] = voices;
}

BENCHMARK(BM_DSoundMix)->Arg(32)->Arg(128)->Arg(576)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlMixerMix)->Arg(32)->Arg(128)->Arg(576)->UseManualTime()->Unit(benchmark::kMillisecond);

// Keeps each run's time per second of output (with repetitions, the median), by mixer and
// voice count, for the table.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.counters.count("voices") == 0) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const bool ours = run.benchmark_name().rfind("BM_DSoundMix", 0) == 0;
      const int voices = static_cast<int>(run.counters.at("voices").value);
      (ours ? ours_ : sdlMixer_)[voices] = run.GetAdjustedRealTime();  // ms per second of output
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintTable() const {
    std::printf("\nvoices  stand-in %%core  SDL_mixer %%core  SDL_mixer/stand-in\n");
    for (const auto& [voices, oursMs] : ours_) {
      const auto other = sdlMixer_.find(voices);
      if (other == sdlMixer_.end()) continue;
      std::printf("%6d  %14.2f  %15.2f  %18.2f\n", voices, oursMs / 10, other->second / 10,
                  other->second / oursMs);
    }
  }

 private:
  std::map<int, double> ours_;
  std::map<int, double> sdlMixer_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
