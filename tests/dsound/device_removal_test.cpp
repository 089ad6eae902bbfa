// A sound card that goes away while the SDL device plays (removal injected): the mix goes on
// unheard, the loss is reported once, the default device is opened again when one returns,
// and the device can be released at any point of that.
#include <chrono>
#include <string>
#include <thread>

#include "tests/dsound/dsound_fixture.h"

namespace {

using std::chrono::milliseconds;

// Several periods of the device watch, so that it has surely looked.
constexpr milliseconds kWatchSettles{1000};

class DeviceRemoval : public ::testing::Test {
 protected:
  void SetUp() override {
    DSoundSetOutput(DSoundOutput::kDevice);
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound_, nullptr), DS_OK);
    WAVEFORMATEX format = PcmFormat(44100, 2, 16);
    DSBUFFERDESC desc = SecondaryDesc(&format, 44100 * 4 * 8);
    ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &buffer_, nullptr), DS_OK);
    ASSERT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  }
  void TearDown() override {
    DSoundSimulateDeviceReturned();
    if (buffer_ != nullptr) buffer_->Release();
    if (sound_ != nullptr) sound_->Release();
  }

  // True when the play position moves within two seconds: something pulls the mix.
  bool MixRuns() const {
    DWORD first = 0;
    DWORD now = 0;
    buffer_->GetCurrentPosition(&first, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (now == first && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(5));
      buffer_->GetCurrentPosition(&now, nullptr);
    }
    return now != first;
  }

  IDirectSound* sound_ = nullptr;
  IDirectSoundBuffer* buffer_ = nullptr;
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(DeviceRemoval, PlaysOnUnheardSaysSoOnceAndReopensWhenOneReturns) {
  testing::internal::CaptureStderr();
  DSoundSimulateDeviceRemoved();
  std::this_thread::sleep_for(kWatchSettles);
  EXPECT_TRUE(MixRuns()) << "positions go on while the device is gone";
  EXPECT_EQ(buffer_->Stop(), DS_OK);
  EXPECT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  IDirectSound* another = nullptr;
  EXPECT_EQ(DirectSoundCreate(nullptr, &another, nullptr), DSERR_NODRIVER) << "no sound card is there";
  DSoundSimulateDeviceReturned();
  std::this_thread::sleep_for(kWatchSettles);
  EXPECT_TRUE(MixRuns()) << "the reopened device pulls the mix";
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(said, "the sound device is gone"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "a sound device is back"), 1u) << said;
}

TEST_F(DeviceRemoval, TheDeviceIsReleasedWhileGone) {
  testing::internal::CaptureStderr();
  DSoundSimulateDeviceRemoved();
  std::this_thread::sleep_for(kWatchSettles);
  EXPECT_EQ(buffer_->Release(), 0u);
  buffer_ = nullptr;
  EXPECT_EQ(sound_->Release(), 0u) << "closing does not wait for a device to return";
  sound_ = nullptr;
  testing::internal::GetCapturedStderr();
}

}  // namespace
