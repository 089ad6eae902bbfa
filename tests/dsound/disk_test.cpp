// Through a real SDL2 audio device: SDL's disk driver writes exactly what the callback mixed
// to SDL_DISKAUDIOFILE, as fast as it can (SDL_DISKAUDIODELAY=0). The test's environment
// sets both.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/dsound/dsound_fixture.h"

namespace {

// A keysound: `frames` stereo frames, no zero sample, so where it starts and ends is plain.
std::vector<std::int16_t> Keysound(std::size_t frames, int seed) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i < frames * 2; ++i) {
    // The remainder lies between 0 and 8999, so a sample lies between 100 and 9099: it is never
    // zero and fits 16 bits. Seed 1 begins 1077, 1108, 1139, and seed 2 begins at 2054.
    samples.push_back(static_cast<std::int16_t>(100 + (seed * 977 + static_cast<int>(i) * 31) % 9000));
  }
  return samples;
}

// Creates a secondary buffer just large enough for the samples, 2 bytes each, and fills it through
// Lock and Unlock. A looping one starts at once, while the others wait for the test to play them.
// The caller owns the returned reference and releases it.
IDirectSoundBuffer* Create(IDirectSound* sound, const std::vector<std::int16_t>& samples, bool looping) {
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  DSBUFFERDESC desc = SecondaryDesc(&format, static_cast<DWORD>(samples.size() * 2));
  IDirectSoundBuffer* buffer = nullptr;
  EXPECT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  LPVOID block;
  DWORD blockBytes;
  EXPECT_EQ(buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  // The copy length is what Lock reports, not the size of the vector, so the samples must make
  // whole 4-byte frames: creation rounds an uneven size up to the next block, and the copy would
  // then read past the vector's end.
  std::memcpy(block, samples.data(), blockBytes);
  EXPECT_EQ(buffer->Unlock(block, blockBytes, nullptr, 0), DS_OK);
  if (looping) {
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  }
  return buffer;
}

// Polls until the condition holds and gives up after ten seconds, so a stalled device fails the
// test instead of hanging it. The condition is tested before the clock, so one that already holds
// succeeds at any time.
template <typename Done>
bool WaitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

bool IsPlaying(IDirectSoundBuffer* buffer) {
  DWORD status = 0;
  buffer->GetStatus(&status);
  return (status & DSBSTATUS_PLAYING) != 0;
}

// Waits for two more passes of the device, so the pass that held the last sound is written.
bool WaitForTwoPasses(IDirectSoundBuffer* looping) {
  for (int pass = 0; pass < 2; ++pass) {
    // The looping buffer never ends, so its position moves whenever the device mixes. Testing for
    // a different position, not a greater one, also counts a pass that wraps to the start.
    DWORD before = 0;
    looping->GetCurrentPosition(&before, nullptr);
    const bool moved = WaitFor([&] {
      DWORD now = 0;
      looping->GetCurrentPosition(&now, nullptr);
      return now != before;
    });
    if (!moved) return false;
  }
  return true;
}

// Takes the file as bare 16-bit samples in the host's byte order, with no header to skip. A file
// that can't be opened gives an empty vector, which the test then reports as play 0 missing.
std::vector<std::int16_t> ReadSamples(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(DiskDevice, ChartLikePlaysComeOutInTheFileInOrder) {
  const char* path = std::getenv("SDL_DISKAUDIOFILE");
  ASSERT_NE(path, nullptr) << "the test's environment names the output file";
  DSoundSetOutput(DSoundOutput::kDevice);
  IDirectSound* sound = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
  ASSERT_EQ(sound->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);

  // As the sound device does it: a looping silent buffer, then the chart's sounds.
  IDirectSoundBuffer* silent = Create(sound, Constant(88200, 0), true);
  const std::vector<std::int16_t> kick = Keysound(2205, 1);
  const std::vector<std::int16_t> snare = Keysound(3000, 2);
  const std::vector<std::int16_t> hat = Keysound(700, 3);
  IDirectSoundBuffer* kickBuffer = Create(sound, kick, false);
  IDirectSoundBuffer* snareBuffer = Create(sound, snare, false);
  IDirectSoundBuffer* hatBuffer = Create(sound, hat, false);

  // The kick and the hat come twice, so rewinding and replaying a finished buffer is tested too.
  // The entries point at the vectors above, which must outlive the chart.
  const std::vector<std::pair<IDirectSoundBuffer*, const std::vector<std::int16_t>*>> chart = {
      {kickBuffer, &kick}, {hatBuffer, &hat}, {snareBuffer, &snare}, {kickBuffer, &kick}, {hatBuffer, &hat}};
  for (const auto& play : chart) {
    IDirectSoundBuffer* buffer = play.first;
    ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // Each sound ends before the next begins. Overlapping sounds would be summed by the mix, and
    // their own samples could no longer be found in the file.
    ASSERT_TRUE(WaitFor([&] { return !IsPlaying(buffer); })) << "a sound never ended";
  }
  ASSERT_TRUE(WaitForTwoPasses(silent));
  for (IDirectSoundBuffer* buffer : {silent, kickBuffer, snareBuffer, hatBuffer}) buffer->Release();
  EXPECT_EQ(sound->Release(), 0u);

  const std::vector<std::int16_t> written = ReadSamples(path);
  ASSERT_EQ(written.size() % 2, 0u) << "whole stereo frames";
  auto from = written.begin();
  std::size_t soundSamples = 0;
  for (std::size_t play = 0; play < chart.size(); ++play) {
    const std::vector<std::int16_t>& samples = *chart[play].second;
    // Searching on from the end of the previous find checks the order. It also keeps the hat from
    // matching inside the kick before it: both step by 31, and the kick's sample 934 is 3031, the
    // hat's first.
    const auto found = std::search(from, written.end(), samples.begin(), samples.end());
    ASSERT_NE(found, written.end()) << "play " << play << " is missing or out of order";
    ASSERT_EQ((found - written.begin()) % 2, 0) << "a sound starts on a frame";
    from = found + static_cast<long>(samples.size());
    soundSamples += samples.size();
  }
  // The search skips over whatever lies between the sounds, so this count catches noise or an
  // extra play. The five plays hold 8820 kick, 2800 hat and 6000 snare samples, 17,620 in all,
  // none of them zero.
  const auto nonzero = static_cast<std::size_t>(
      std::count_if(written.begin(), written.end(), [](std::int16_t sample) { return sample != 0; }));
  EXPECT_EQ(nonzero, soundSamples) << "besides the sounds, only silence";
}

}  // namespace
