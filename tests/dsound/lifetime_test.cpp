// Reference counts, the order of releases, the mix running on another thread, and opening the
// SDL device (the tests run with SDL's dummy driver).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/dsound/dsound_fixture.h"

namespace {

using Lifetime = OfflineDevice;

// A new buffer starts with one reference, so AddRef gives 2 and the two releases give 1 and then
// 0. The live count drops only with the last release, not with the first.
TEST_F(Lifetime, BuffersAreReferenceCounted) {
  IDirectSoundBuffer* buffer = StereoBuffer(Ramp(10));
  buffers_.clear();  // released by hand below
  EXPECT_EQ(DSoundLiveBufferCount(), 1);
  EXPECT_EQ(buffer->AddRef(), 2u);
  EXPECT_EQ(buffer->Release(), 1u);
  EXPECT_EQ(DSoundLiveBufferCount(), 1);
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(DSoundLiveBufferCount(), 0);
  EXPECT_EQ(sound_->AddRef(), 2u);
  EXPECT_EQ(sound_->Release(), 1u);
}

// A second request for the primary buffer hands out the same object with one more reference, which
// is why the two releases give 1 and then 0.
TEST_F(Lifetime, ThePrimaryBufferIsOnePerDevice) {
  DSBUFFERDESC desc = PrimaryDesc();
  IDirectSoundBuffer* first = nullptr;
  IDirectSoundBuffer* second = nullptr;
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &first, nullptr), DS_OK);
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &second, nullptr), DS_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(DSoundLiveBufferCount(), 0) << "the primary buffer is not a secondary one";
  EXPECT_EQ(second->Release(), 1u);
  EXPECT_EQ(first->Release(), 0u);
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &first, nullptr), DS_OK) << "a new one after the last release";
  EXPECT_EQ(first->Release(), 0u);
}

TEST_F(Lifetime, ReleasingAPlayingBufferTakesItOutOfTheMix) {
  IDirectSoundBuffer* going = StereoBuffer(Constant(1000, 5000));
  IDirectSoundBuffer* staying = StereoBuffer(Constant(1000, 7));
  // Only the buffer that outlives the test stays in the fixture's list. The other is released by
  // hand below, and a second release would touch a destroyed object.
  buffers_ = {staying};
  ASSERT_EQ(going->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(staying->Play(0, 0, 0), DS_OK);
  // Both buffers are summed sample by sample: 5000 + 7 = 5007.
  EXPECT_EQ(Pull(10), Constant(10, 5007));
  // There is no Stop first: the last release alone must take a playing buffer out of the mix.
  EXPECT_EQ(going->Release(), 0u);
  EXPECT_EQ(Pull(10), Constant(10, 7));
}

TEST_F(Lifetime, TheDeviceMayGoBeforeItsBuffers) {
  IDirectSoundBuffer* playing = StereoBuffer(Ramp(100));
  StereoBuffer(Ramp(100));
  ASSERT_EQ(playing->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(sound_->Release(), 0u);
  // The last reference is gone, so the pointer must not be used or released again.
  sound_ = nullptr;
  std::int16_t frame[2];
  EXPECT_EQ(DSoundMixOffline(frame, 1), 0u) << "the released device mixes no more";
  EXPECT_EQ(DSoundLiveBufferCount(), 2);
  EXPECT_EQ(playing->Stop(), DS_OK) << "its buffers still answer until released";
  // TearDown releases the buffers now, after their device.
}

// A duplicate plays the original's bytes on its own: in the device format (read in place) and
// converted (the converted copy shared), after the original is gone, and never written.
TEST_F(Lifetime, DuplicatesShareTheBytesAndPlayOnTheirOwn) {
  // Both formats take 4 bytes a frame, so 100 frames make the 400 bytes that GetCaps reports
  // below.
  for (WAVEFORMATEX format : {PcmFormat(44100, 2, 16), PcmFormat(22050, 2, 16)}) {
    IDirectSoundBuffer* original = Buffer(format, BytesOf(Constant(100, 300)));
    buffers_.clear();  // released by hand below
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(sound_->DuplicateSoundBuffer(original, &copy), DS_OK);
    EXPECT_EQ(DSoundLiveBufferCount(), 2);
    DSBCAPS caps = {kDsBufferCapsBytes, 0, 0, 0, 0};
    ASSERT_EQ(copy->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, 400u);
    // GetCaps adds the buffer's location to the flags it was created with.
    EXPECT_EQ(caps.dwFlags, kSoundFlags | DSBCAPS_LOCSOFTWARE);
    ASSERT_EQ(original->Play(0, 0, 0), DS_OK);
    const std::vector<std::int16_t> heard = Pull(10);
    // With the original still playing, the next Pull would hear the sum of both buffers instead of
    // the duplicate alone.
    ASSERT_EQ(original->Stop(), DS_OK);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Pull(10), heard) << "the duplicate plays from its own position 0";
    EXPECT_EQ(Status(copy), DSBSTATUS_PLAYING);
    EXPECT_EQ(Status(original), 0u);
    ASSERT_EQ(copy->Stop(), DS_OK);
    ASSERT_EQ(copy->SetCurrentPosition(0), DS_OK);
    LPVOID block = nullptr;
    DWORD blockBytes = 0;
    // The original is still alive here, so a write through the duplicate would change its sound
    // too. Once the original is released, the same Lock succeeds, even while the duplicate plays.
    EXPECT_EQ(copy->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DSERR_INVALIDCALL)
        << "shared bytes are read-only";
    EXPECT_EQ(original->Release(), 0u);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Pull(10), heard) << "the duplicate keeps the bytes";
    ASSERT_EQ(copy->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK)
        << "alone, it may be written again";
    ASSERT_EQ(copy->Unlock(block, blockBytes, nullptr, 0), DS_OK);
    EXPECT_EQ(copy->Release(), 0u);
    EXPECT_EQ(DSoundLiveBufferCount(), 0);
  }
}

TEST_F(Lifetime, DuplicatingThePrimaryOrNothingFails) {
  DSBUFFERDESC desc = PrimaryDesc();
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  // Starts out non-null, so that the null check below proves the failed call cleared it.
  IDirectSoundBuffer* copy = primary;
  EXPECT_EQ(sound_->DuplicateSoundBuffer(primary, &copy), DSERR_INVALIDCALL);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(sound_->DuplicateSoundBuffer(nullptr, &copy), DSERR_INVALIDPARAM);
  EXPECT_EQ(sound_->DuplicateSoundBuffer(primary, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(primary->Release(), 0u);
}

TEST_F(Lifetime, CallsRaceTheMixOnAnotherThreadSafely) {
  std::atomic<bool> running{true};
  // The thread uses the flag by reference, so it must be joined before this function returns.
  std::thread mixer([&] {
    std::vector<std::int16_t> out(256 * 2);
    while (running) {
      DSoundMixOffline(out.data(), 256);
      std::this_thread::sleep_for(std::chrono::microseconds(20));  // a device waits between passes
    }
  });
  // A converted format, and the device's own, which the mixer reads in place between a
  // buffer's Unlock and its next Lock.
  for (WAVEFORMATEX format : {PcmFormat(22050, 1, 8), PcmFormat(44100, 2, 16)}) {
    for (int round = 0; round < 200; ++round) {
      // 600 bytes are 600 frames in the 8-bit mono format but only 150 in the 16-bit stereo one. A
      // 256-frame pass therefore runs past the end of the latter, and the buffer wraps or stops
      // within one pass.
      IDirectSoundBuffer* buffer = Buffer(format, std::vector<BYTE>(600, static_cast<BYTE>(round)));
      buffer->Play(0, 0, round % 2 == 0 ? DSBPLAY_LOOPING : 0);
      // Runs from 0 down to -1990, in hundredths of a decibel.
      buffer->SetVolume(-round * 10);
      // Stays below the 600 bytes, and in the 16-bit format often falls inside a 4-byte frame.
      buffer->SetCurrentPosition(static_cast<DWORD>(round));
      Write(buffer, std::vector<BYTE>(600, 0x90));
      DWORD status;
      DWORD play;
      buffer->GetStatus(&status);
      buffer->GetCurrentPosition(&play, nullptr);
      if (round % 3 == 0) buffer->Stop();
      IDirectSoundBuffer* copy = nullptr;
      if (sound_->DuplicateSoundBuffer(buffer, &copy) == DS_OK) {
        copy->Play(0, 0, DSBPLAY_LOOPING);
        // Waits 0, 10, 20 or 30 microseconds, so the release of the still looping duplicate meets
        // the mixer at varying moments.
        std::this_thread::sleep_for(std::chrono::microseconds(round % 4 * 10));
        copy->Release();
      }
      if (round % 5 == 0) {
        // Buffer() appended this one last, so pop_back removes exactly it before the release by
        // hand. The other four of every five rounds leave their buffers to the fixture, so the mix
        // keeps growing, to 160 buffers for each format.
        buffers_.pop_back();
        buffer->Release();
      }
    }
  }
  // Cleared before the join, which would otherwise wait forever.
  running = false;
  mixer.join();
}

// --- the SDL device ---

TEST(SdlDevice, MixesOnSdlsAudioThread) {
  DSoundSetOutput(DSoundOutput::kDevice);
  IDirectSound* sound = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  // 352,800 bytes are two seconds at 44,100 frames of 4 bytes. The buffer loops, so it is still
  // playing however long the device takes to start.
  DSBUFFERDESC desc = SecondaryDesc(&format, 352800);
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD play = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Ends as soon as the position leaves 0; the five seconds only bound the wait when nothing pulls
  // the mix.
  while (play == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
  }
  EXPECT_GT(play, 0u) << "the device pulls the mix by itself";
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(sound->Release(), 0u);
}

TEST(SdlDevice, NoDriverIsDSERR_NODRIVER) {
  DSoundSetOutput(DSoundOutput::kDevice);
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  // Copied, because the setenv below may invalidate the pointer getenv returned.
  const std::string kept = driver != nullptr ? driver : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // A non-null value that is no real device, so the null check below shows that the failed call
  // cleared it.
  IDirectSound* sound = reinterpret_cast<IDirectSound*>(&sound);
  EXPECT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(sound, nullptr);
  setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
}

}  // namespace
