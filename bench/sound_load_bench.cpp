// Loading a chart's worth of sounds: 1,000 short WAV files (0.1 to 0.5 s of 44,100 Hz 16-bit
// PCM, mono and stereo) through CDSBuffer::Load into the slots of a CDSound, beside libsndfile
// decoding the same files into memory in the same iterations.
//
// Counters:
//   load_vs_sndfile     time of the 1,000 loads / time of libsndfile's 1,000 decodes (target 1.3)
//   buffers_vs_sndfile  of that, what the sound buffers alone cost: creating 1,000 buffers of
//                       the same PCM, copying it in and unlocking them (which hands each to the
//                       mixer in the device format), with no file or decoder involved
//   loading_vs_sndfile  the rest: (loads - buffers) / libsndfile's decodes, i.e. reading the
//                       files and converting them through the ACM
//   held_vs_pcm         heap held once the sounds are loaded (mallinfo2) / the sum over the sounds
//                       of the buffer's own PCM bytes plus its one device-format copy (44,100 Hz,
//                       16-bit stereo; a buffer already in that format needs none, so stereo
//                       sounds hold less); target at most 1.1
// The device is offline, so no audio thread runs. One untimed round warms the page cache and
// the allocator first.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sndfile.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dsound/dsound_control.h"
#include "sound/sound_device.h"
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

void LoadIntoSlots(CDSound& device, const std::vector<std::string>& paths) {
  for (int i = 0; i < kSoundCount; ++i) {
    device.pBuffer[i] = new CDSBuffer(device.pDS);
    device.pBuffer[i]->SetFileName(paths[static_cast<std::size_t>(i)].c_str());
    device.pBuffer[i]->Load();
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

void EmptySlots(CDSound& device) {
  for (int i = 0; i < kSoundCount; ++i) {
    device.pBuffer[i]->Term();
    delete device.pBuffer[i];
    device.pBuffer[i] = nullptr;
  }
}

void BM_LoadChartSounds(benchmark::State& state) {
  TempDir dir;
  const ChartSounds sounds = WriteChartSounds(dir);
  DSoundSetOutput(DSoundOutput::kOffline);
  CDSound device;
  if (device.Init(BenchWindow()) != 0) {
    state.SkipWithError("CDSound::Init failed");
    return;
  }
  DecodeWithSndfile(sounds.paths);
  LoadIntoSlots(device, sounds.paths);
  EmptySlots(device);
  double loadSeconds = 0.0, sndfileSeconds = 0.0, buffersSeconds = 0.0;
  double heldVsPcm = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DecodeWithSndfile(sounds.paths));
    sndfileSeconds += SecondsSince(start);

    start = std::chrono::steady_clock::now();
    FillBuffersDirectly(device.pDS, sounds.files);
    buffersSeconds += SecondsSince(start);

    const std::size_t heapBefore = HeapInUse();
    start = std::chrono::steady_clock::now();
    LoadIntoSlots(device, sounds.paths);
    const double seconds = SecondsSince(start);
    loadSeconds += seconds;
    state.SetIterationTime(seconds);
    heldVsPcm = static_cast<double>(HeapInUse() - heapBefore) / static_cast<double>(ExpectedPcmBytes(device));
    EmptySlots(device);
  }
  state.counters["load_vs_sndfile"] = loadSeconds / sndfileSeconds;
  state.counters["buffers_vs_sndfile"] = buffersSeconds / sndfileSeconds;
  state.counters["loading_vs_sndfile"] = (loadSeconds - buffersSeconds) / sndfileSeconds;
  state.counters["held_vs_pcm"] = heldVsPcm;
  state.counters["ms_per_sound"] = loadSeconds * 1000.0 / (static_cast<double>(state.iterations()) * kSoundCount);
  device.Term();
}

}  // namespace

BENCHMARK(BM_LoadChartSounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
