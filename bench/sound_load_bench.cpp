// Loading a chart's worth of sounds: 1,000 short WAV files (0.1 to 0.5 s of 44,100 Hz 16-bit
// PCM, mono and stereo), every one a file of its own, into the slots of a CDSound as a chart
// load does (SoundPrefetch with the device's decoded-sound cache, emptied between iterations so
// that every file is decoded each time), beside libsndfile decoding the same files into memory
// on one thread in the same iterations.
//
// Counters:
//   load_vs_sndfile     time of the 1,000 loads / time of libsndfile's 1,000 decodes (targets:
//                       1.05 on one core, 0.16 on eight)
//   cold_vs_sndfile     the same for the first load in the process (threads, allocator and
//                       page tables fresh) against the first decode
//   serial_share        the loading thread's own processor time during the load / the time
//                       of a load of the same files without decoding ahead, measured in the
//                       same iterations: the part of the load that more cores cannot shorten
//   loader_cpu_share    the loading thread's processor time / the whole process's during the load
//   buffers_vs_sndfile  what the sound buffers alone cost: creating 1,000 buffers of the same
//                       PCM, copying it in and unlocking them (which hands each to the mixer in
//                       the device format), with no file or decoder involved
//   held_vs_pcm         heap held once the sounds are loaded (mallinfo2) / the sum over the sounds
//                       of the buffer's own PCM bytes plus its one device-format copy (44,100 Hz,
//                       16-bit stereo; a buffer already in that format needs none, so stereo
//                       sounds hold less), the cache's entries included; target at most 1.1
//   workers             the decoding threads: one per processor the process may run on
// The device is offline, so no audio thread runs. The cores are the process's: run it under
// taskset, on quiet cores, e.g. for 1, 2, 4 and 8 cores
//   for c in 7 7-8 7-10 7-14; do taskset -c $c build/bench/bench/sound_load_bench; done
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sndfile.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dsound/dsound_control.h"
#include "platform/kernel32/thread_pool.h"
#include "sound/sound_device.h"
#include "sound/sound_prefetch.h"
#include "tests/support/riff.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kSoundCount = 1000;
constexpr DWORD kRate = 44100;
constexpr DWORD kDeviceFrameBytes = 4;
constexpr std::size_t kWaveHeadBytes = 44;  // RIFF header, 16-byte "fmt " chunk, "data" header

HWND BenchWindow() {
  static int window;
  return reinterpret_cast<HWND>(&window);
}

// Sound `index`: a decaying noise burst, 0.1 to 0.5 s, stereo for three sounds in five.
std::string KeySound(int index) {
  const int channels = index % 5 < 3 ? 2 : 1;
  const int frames = static_cast<int>(kRate / 10 + (static_cast<DWORD>(index) * 7919) % (kRate * 2 / 5));
  std::string samples;
  samples.reserve(static_cast<std::size_t>(frames * channels * 2));
  std::uint32_t seed = 2166136261u + static_cast<std::uint32_t>(index);
  for (int f = 0; f < frames; ++f) {
    const double envelope = 1.0 - static_cast<double>(f) / frames;
    for (int c = 0; c < channels; ++c) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 16) % 16384 - 8192;
      samples += Le16(static_cast<std::uint16_t>(static_cast<std::int16_t>(noise * envelope)));
    }
  }
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(static_cast<std::uint16_t>(channels), kRate, 16)) +
                          Chunk("data", samples));
}

struct ChartSounds {
  std::vector<std::string> files;  // the bytes of each
  std::vector<std::string> paths;
};

ChartSounds WriteChartSounds(const TempDir& dir) {
  ChartSounds sounds;
  for (int i = 0; i < kSoundCount; ++i) {
    sounds.files.push_back(KeySound(i));
    sounds.paths.push_back(dir.Write("sound/" + std::to_string(i) + ".wav", sounds.files.back()).string());
  }
  return sounds;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// What libsndfile alone does for each file: open it, decode it whole into memory, close it.
std::size_t DecodeWithSndfile(const std::vector<std::string>& paths) {
  std::size_t samples = 0;
  for (const std::string& path : paths) {
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<short> pcm(static_cast<std::size_t>(info.frames * info.channels));
    samples += static_cast<std::size_t>(sf_readf_short(file, pcm.data(), info.frames) * info.channels);
    benchmark::DoNotOptimize(pcm.data());
    sf_close(file);
  }
  return samples;
}

// The buffers alone: the PCM of each file (after its 44-byte header) into a new buffer of the
// same size and format, as a loader leaves it, then released.
void FillBuffersDirectly(IDirectSound* sound, const std::vector<std::string>& files) {
  std::vector<IDirectSoundBuffer*> buffers;
  for (const std::string& file : files) {
    WAVEFORMATEX format;
    std::memcpy(&format, file.data() + 20, 16);
    format.cbSize = 0;
    const DWORD bytes = static_cast<DWORD>(file.size() - kWaveHeadBytes);
    DSBUFFERDESC desc = {kDsBufferDescBytes, 0x180CA, bytes, 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(sound->CreateSoundBuffer(&desc, &buffer, nullptr))) continue;
    LPVOID block = nullptr;
    DWORD blockBytes = 0;
    buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    std::memcpy(block, file.data() + kWaveHeadBytes, blockBytes);
    buffer->Unlock(block, blockBytes, nullptr, 0);
    buffers.push_back(buffer);
  }
  for (IDirectSoundBuffer* buffer : buffers) buffer->Release();
}

// Each slot loaded as a chart load does it: decoded ahead on the workers when `ahead`, else
// one after another on this thread.
void LoadIntoSlots(CDSound& device, const std::vector<std::string>& paths, bool ahead) {
  SoundPrefetch prefetch(&device.decodedSounds);
  if (ahead) {
    for (int i = 0; i < kSoundCount; ++i) prefetch.Add(i, paths[static_cast<std::size_t>(i)].c_str());
  }
  prefetch.Start();
  for (int i = 0; i < kSoundCount; ++i) {
    device.pBuffer[i] = new CDSBuffer(device.pDS);
    device.pBuffer[i]->SetFileName(paths[static_cast<std::size_t>(i)].c_str());
    prefetch.Load(*device.pBuffer[i], i);
  }
}

// The PCM the loaded sounds are expected to hold: their own bytes and one device copy each.
std::size_t ExpectedPcmBytes(const CDSound& device) {
  std::size_t bytes = 0;
  for (int i = 0; i < kSoundCount; ++i) {
    const CDSBuffer& sound = *device.pBuffer[i];
    bytes += sound.nBufferBytes + sound.nBufferBytes / sound.wfxPcm.nBlockAlign * kDeviceFrameBytes;
  }
  return bytes;
}

// The slots and the cache emptied, so that the next load decodes every file again.
void EmptySlots(CDSound& device) {
  for (int i = 0; i < kSoundCount; ++i) {
    device.pBuffer[i]->Term();
    delete device.pBuffer[i];
    device.pBuffer[i] = nullptr;
  }
  device.decodedSounds.Clear();
}

double CpuSeconds(clockid_t clock) {
  timespec now = {};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One load timed: its wall time, and the processor time of this thread and of the process.
struct LoadTimes {
  double seconds = 0, loaderCpu = 0, processCpu = 0;
};

LoadTimes TimeLoad(CDSound& device, const std::vector<std::string>& paths, bool ahead) {
  const double loaderStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const auto start = std::chrono::steady_clock::now();
  LoadIntoSlots(device, paths, ahead);
  LoadTimes times;
  times.seconds = SecondsSince(start);
  times.loaderCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - loaderStart;
  times.processCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
  return times;
}

double TimeSndfile(const std::vector<std::string>& paths) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(DecodeWithSndfile(paths));
  return SecondsSince(start);
}

void BM_LoadChartSounds(benchmark::State& state) {
  TempDir dir;
  const ChartSounds sounds = WriteChartSounds(dir);
  // A chart's files were written well before it loads: files written a moment ago are loaded
  // on the loading thread (decode_ahead.h).
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DSoundSetOutput(DSoundOutput::kOffline);
  CDSound device;
  if (device.Init(BenchWindow()) != 0) {
    state.SkipWithError("CDSound::Init failed");
    return;
  }
  const double coldSndfile = TimeSndfile(sounds.paths);
  const double coldLoad = TimeLoad(device, sounds.paths, true).seconds;
  EmptySlots(device);
  double loadSeconds = 0, sndfileSeconds = 0, buffersSeconds = 0, sequentialSeconds = 0;
  double loaderCpu = 0, processCpu = 0, heldVsPcm = 0;
  for (auto _ : state) {
    sndfileSeconds += TimeSndfile(sounds.paths);

    auto start = std::chrono::steady_clock::now();
    FillBuffersDirectly(device.pDS, sounds.files);
    buffersSeconds += SecondsSince(start);

    sequentialSeconds += TimeLoad(device, sounds.paths, false).seconds;
    EmptySlots(device);

    const std::size_t heapBefore = HeapInUse();
    const LoadTimes load = TimeLoad(device, sounds.paths, true);
    loadSeconds += load.seconds;
    loaderCpu += load.loaderCpu;
    processCpu += load.processCpu;
    state.SetIterationTime(load.seconds);
    heldVsPcm = static_cast<double>(HeapInUse() - heapBefore) / static_cast<double>(ExpectedPcmBytes(device));
    EmptySlots(device);
  }
  state.counters["load_vs_sndfile"] = loadSeconds / sndfileSeconds;
  state.counters["cold_vs_sndfile"] = coldLoad / coldSndfile;
  state.counters["serial_share"] = loaderCpu / sequentialSeconds;
  state.counters["loader_cpu_share"] = loaderCpu / processCpu;
  state.counters["buffers_vs_sndfile"] = buffersSeconds / sndfileSeconds;
  state.counters["held_vs_pcm"] = heldVsPcm;
  state.counters["ms_per_sound"] = loadSeconds * 1000.0 / (static_cast<double>(state.iterations()) * kSoundCount);
  state.counters["workers"] = ThreadpoolWorkerCount();
  device.Term();
}

}  // namespace

BENCHMARK(BM_LoadChartSounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
