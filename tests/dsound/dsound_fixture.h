// What the DirectSound stand-in's tests share: buffer descriptions as callers build them,
// sample data, and the offline device with buffers written through Lock and Unlock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsound_control.h"
#include "tests/support/offline_sound_device.h"

// The flags of a sound's first creation attempt: static, software, pan, volume, global focus,
// position2.
constexpr DWORD kSoundFlags = 0x180CA;

inline DSBUFFERDESC SecondaryDesc(WAVEFORMATEX* format, DWORD bytes, DWORD flags = kSoundFlags) {
  return DSBUFFERDESC{kDsBufferDescBytes, flags, bytes, 0, format, {}};
}

inline DSBUFFERDESC PrimaryDesc() {
  return DSBUFFERDESC{kDsBufferDescBytes, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
}

inline std::vector<BYTE> BytesOf(const std::vector<std::int16_t>& samples) {
  std::vector<BYTE> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// `frames` stereo frames, left = start + 3i, right = -(start + 3i): every sample differs.
inline std::vector<std::int16_t> Ramp(std::size_t frames, int start = 1) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i < frames; ++i) {
    samples.push_back(static_cast<std::int16_t>(start + 3 * static_cast<int>(i)));
    samples.push_back(static_cast<std::int16_t>(-(start + 3 * static_cast<int>(i))));
  }
  return samples;
}

inline std::vector<std::int16_t> Constant(std::size_t frames, std::int16_t value) {
  return std::vector<std::int16_t>(frames * 2, value);
}

class OfflineDevice : public OfflineSoundDevice {
 protected:
  // A secondary buffer holding `bytes` in `format`, written through Lock and Unlock; the
  // fixture releases it.
  IDirectSoundBuffer* Buffer(WAVEFORMATEX format, const std::vector<BYTE>& bytes, DWORD flags = kSoundFlags) {
    DSBUFFERDESC desc = SecondaryDesc(&format, static_cast<DWORD>(bytes.size()), flags);
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(sound_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (buffer == nullptr) return nullptr;
    buffers_.push_back(buffer);
    Write(buffer, bytes);
    return buffer;
  }

  // A 44,100 Hz 16-bit stereo buffer: its samples come out of the mix unchanged.
  IDirectSoundBuffer* StereoBuffer(const std::vector<std::int16_t>& samples, DWORD flags = kSoundFlags) {
    return Buffer(PcmFormat(44100, 2, 16), BytesOf(samples), flags);
  }

  static void Write(IDirectSoundBuffer* buffer, const std::vector<BYTE>& bytes) {
    LPVOID block = nullptr;
    DWORD blockBytes = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_GE(blockBytes, bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_EQ(buffer->Unlock(block, blockBytes, nullptr, 0), DS_OK);
  }

  static DWORD Status(IDirectSoundBuffer* buffer) {
    DWORD status = 0xDEAD;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    return status;
  }

  static DWORD PlayBytes(IDirectSoundBuffer* buffer) {
    DWORD play = 0xDEAD;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    return play;
  }
};
