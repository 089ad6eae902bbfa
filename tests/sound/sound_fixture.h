// What the sound tests share: the offline DirectSound device, a folder for fixture files, the
// debug log, and a look into a sound's buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "sound/sound_buffer.h"
#include "tests/support/log_capture.h"
#include "tests/support/offline_sound_device.h"
#include "tests/support/riff.h"
#include "tests/support/temp_dir.h"

// A RIFF/WAVE file of PCM samples.
inline std::string PcmWave(WORD channels, DWORD rate, WORD bits, const std::string& samples) {
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(channels, rate, bits)) + Chunk("data", samples));
}

// `frames` frames of 16-bit stereo, every sample `value`.
inline std::string ConstantPcm16(std::size_t frames, std::int16_t value) {
  std::string out;
  for (std::size_t i = 0; i < frames * 2; ++i) out += Le16(static_cast<std::uint16_t>(value));
  return out;
}

class SoundTest : public OfflineSoundDevice {
 protected:
  void TearDown() override {
    sounds_.clear();
    OfflineSoundDevice::TearDown();
  }

  // A sound bound to the device and named after `file`; the fixture deletes it.
  CDSBuffer& Sound(const std::string& file) {
    sounds_.push_back(std::make_unique<CDSBuffer>(sound_));
    sounds_.back()->SetFileName(file.c_str());
    return *sounds_.back();
  }

  // Writes `bytes` into the fixture folder; the path.
  std::string File(const std::string& name, const std::string& bytes) { return dir_.Write(name, bytes).string(); }

  // The bytes of a sound's buffer, as a Lock of the whole buffer would show them.
  static std::string BufferBytes(const CDSBuffer& sound) {
    const BYTE* block = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(DSoundReadBufferBytes(sound.pDSB, &block, &bytes), DS_OK);
    return std::string(reinterpret_cast<const char*>(block), bytes);
  }

  TempDir dir_;
  LogCapture log_;
  std::vector<std::unique_ptr<CDSBuffer>> sounds_;
};
