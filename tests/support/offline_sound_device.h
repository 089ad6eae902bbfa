// The offline DirectSound device that the sound tests share: a device at priority level whose
// mix the test pulls, deterministically, and a check that no buffer outlives the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsound_control.h"

// Any non-null window will do: the stand-in only keeps the level.
inline HWND TestWindow() {
  static int window;
  return reinterpret_cast<HWND>(&window);
}

inline WAVEFORMATEX PcmFormat(DWORD rateHz, WORD channels, WORD bits) {
  const WORD blockBytes = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rateHz, rateHz * blockBytes, blockBytes, bits, 0};
}

class OfflineSoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    DSoundClearFailures();
    DSoundSetOutput(DSoundOutput::kOffline);
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound_, nullptr), DS_OK);
    ASSERT_EQ(sound_->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
  }

  // Releases the buffers in buffers_, then the device.
  void TearDown() override {
    for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
    if (sound_ != nullptr) sound_->Release();
    DSoundClearFailures();
    DSoundSetOutput(DSoundOutput::kDevice);
    EXPECT_EQ(DSoundLiveBufferCount(), 0) << "a buffer outlived its test";
  }

  // The next `frames` frames of the mix, interleaved stereo.
  static std::vector<std::int16_t> Pull(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    EXPECT_EQ(DSoundMixOffline(out.data(), frames), frames);
    return out;
  }

  IDirectSound* sound_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;  // released at the end of the test
};
