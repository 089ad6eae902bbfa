// What the mix makes of buffers: play, stop, positions, looping, volume, sums and clipping,
// and conversion of other formats to 44,100 Hz stereo. Pulled from an offline device, so
// every expectation is exact or a measured property of the samples.
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/dsound/dsound_fixture.h"

namespace {

using Playback = OfflineDevice;

// `a` is taken by value, so the caller's vector stays as it was while the copy grows.
std::vector<std::int16_t> Concat(std::vector<std::int16_t> a, const std::vector<std::int16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `first` and `count` are in stereo frames, two samples each: Frames(sound, 999, 1) takes samples
// 1998 and 1999. Nothing checks the range, so first + count must not exceed half of
// samples.size().
std::vector<std::int16_t> Frames(const std::vector<std::int16_t>& samples, std::size_t first,
                                 std::size_t count) {
  return std::vector<std::int16_t>(samples.begin() + static_cast<long>(first * 2),
                                   samples.begin() + static_cast<long>((first + count) * 2));
}

TEST_F(Playback, LockHandsOutTheBuffersOwnBytes) {
  const std::vector<BYTE> bytes = BytesOf(Ramp(100));
  IDirectSoundBuffer* buffer = StereoBuffer(Ramp(100));
  // The outputs of the second block start as a non-null pointer and 7, so the checks for null and
  // 0 pass only if Lock itself clears them when one block covers the whole range.
  LPVOID block1 = nullptr;
  LPVOID block2 = &block1;
  DWORD bytes1 = 0;
  DWORD bytes2 = 7;
  ASSERT_EQ(buffer->Lock(0, 0, &block1, &bytes1, &block2, &bytes2, DSBLOCK_ENTIREBUFFER), DS_OK);
  ASSERT_EQ(bytes1, 400u);
  EXPECT_EQ(std::memcmp(block1, bytes.data(), bytes1), 0) << "the bytes written before are read back";
  EXPECT_EQ(block2, nullptr);
  EXPECT_EQ(bytes2, 0u);
  // Kept past the Unlock only to compare addresses: the next Lock must point into the same memory.
  BYTE* base = static_cast<BYTE*>(block1);
  ASSERT_EQ(buffer->Unlock(block1, bytes1, nullptr, 0), DS_OK);

  // A range past the end wraps into the second block, or is cut there without one.
  ASSERT_EQ(buffer->Lock(396, 8, &block1, &bytes1, &block2, &bytes2, 0), DS_OK);
  // The buffer has 400 bytes, so 8 bytes from 396 split into 396 to 399 at the end and 0 to 3 at
  // the start.
  EXPECT_EQ(block1, base + 396);
  EXPECT_EQ(bytes1, 4u);
  EXPECT_EQ(block2, base);
  EXPECT_EQ(bytes2, 4u);
  ASSERT_EQ(buffer->Unlock(block1, bytes1, block2, bytes2), DS_OK);
  ASSERT_EQ(buffer->Lock(396, 8, &block1, &bytes1, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(bytes1, 4u);
}

TEST_F(Playback, PlayOnceEndsByItselfAndPlaysFromTheStartNextTime) {
  const std::vector<std::int16_t> sound = Ramp(1000);
  IDirectSoundBuffer* buffer = StereoBuffer(sound);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING);
  EXPECT_EQ(Pull(999), Frames(sound, 0, 999));
  EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING) << "one frame is left";
  // This pull straddles the end: the last frame of the sound, then 500 frames of silence in the
  // same block.
  EXPECT_EQ(Pull(501), Concat(Frames(sound, 999, 1), Constant(500, 0)));
  EXPECT_EQ(Status(buffer), 0u);
  // Reaching the end rewinds the position, unlike Stop, which keeps it. The second Play therefore
  // needs no SetCurrentPosition to give the whole sound again.
  EXPECT_EQ(PlayBytes(buffer), 0u);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Pull(1000), sound);
}

TEST_F(Playback, StopKeepsThePositionAndPlayGoesOnFromIt) {
  const std::vector<std::int16_t> sound = Ramp(1000);
  IDirectSoundBuffer* buffer = StereoBuffer(sound);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  Pull(300);
  ASSERT_EQ(buffer->Stop(), DS_OK);
  EXPECT_EQ(Status(buffer), 0u);
  // Positions are in bytes and a 16-bit stereo frame takes 4, so 300 frames read as 1200.
  EXPECT_EQ(PlayBytes(buffer), 300u * 4);
  EXPECT_EQ(Pull(100), Constant(100, 0));
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // The 700 frames left bring the buffer exactly to its end, so it is stopped again when the
  // position is set below.
  EXPECT_EQ(Pull(700), Frames(sound, 300, 700));

  ASSERT_EQ(buffer->SetCurrentPosition(800 * 4), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // From frame 800 only 200 of the 1000 frames are left; the last 100 pulled are silence.
  EXPECT_EQ(Pull(300), Concat(Frames(sound, 800, 200), Constant(100, 0)));
}

TEST_F(Playback, LoopingWrapsUntilStopped) {
  const std::vector<std::int16_t> sound = Ramp(700);
  IDirectSoundBuffer* buffer = StereoBuffer(sound);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const std::vector<std::int16_t> out = Pull(2000);
  for (std::size_t frame = 0; frame < 2000; ++frame) {
    // Frame 700 of the output must be frame 0 of the sound again, with no gap at the seam. Only
    // the left sample of each frame is compared.
    ASSERT_EQ(out[2 * frame], sound[2 * (frame % 700)]) << "frame " << frame;
  }
  EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // 2000 frames are two full rounds of 700 and 600 more, and the position counts within the
  // current round.
  EXPECT_EQ(PlayBytes(buffer), 600u * 4);

  // Play on a playing buffer keeps its position and only changes the looping: it now ends.
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING);
  EXPECT_EQ(Pull(200), Concat(Frames(sound, 600, 100), Constant(100, 0)));
  EXPECT_EQ(Status(buffer), 0u);
}

TEST_F(Playback, UnlockWhilePlayingChangesTheSoundInPlace) {
  IDirectSoundBuffer* buffer = StereoBuffer(Constant(1000, 100));
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  Pull(250);
  Write(buffer, BytesOf(Ramp(1000)));
  // The write leaves the play position alone: after 250 frames of the old constant, the ramp is
  // heard from its own frame 250, not from its start.
  EXPECT_EQ(Pull(10), Frames(Ramp(1000), 250, 10));
}

TEST_F(Playback, WhatIsWrittenPlaysOnlyFromUnlock) {
  // The device's own format, which the mixer reads in place, and one it converts.
  const struct Case {
    const char* what;
    WAVEFORMATEX format;
    std::vector<BYTE> before;
    std::vector<BYTE> after;
    // The 50 frames pulled between Lock and Unlock.
    std::vector<std::int16_t> heardBefore;
    // The 10 frames pulled after Unlock. By then 100 + 50 frames have played, so the stereo ramp
    // is expected from frame 150.
    std::vector<std::int16_t> heardAfter;
  } cases[] = {
      {"16-bit stereo", PcmFormat(44100, 2, 16), BytesOf(Constant(1000, 100)), BytesOf(Ramp(1000)),
       Constant(50, 100), Frames(Ramp(1000), 150, 10)},
      {"16-bit mono", PcmFormat(44100, 1, 16), BytesOf(std::vector<std::int16_t>(1000, 100)),
       BytesOf(std::vector<std::int16_t>(1000, -7)), Constant(50, 100), Constant(10, -7)},
  };
  // The new bytes copied into the locked block, or a heap block holding them taken as the
  // buffer's bytes.
  for (const Case& c : cases) {
    for (const bool taken : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (taken ? ", taken" : ", copied"));
      IDirectSoundBuffer* buffer = Buffer(c.format, c.before);
      ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
      Pull(100);
      LPVOID block = nullptr;
      DWORD blockBytes = 0;
      ASSERT_EQ(buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
      // The bytes come back in the buffer's own format, also for the mono case, which the mixer
      // plays from a converted form.
      EXPECT_EQ(std::memcmp(block, c.before.data(), blockBytes), 0) << "Lock reads back what was written";
      if (taken) {
        // The buffer keeps this heap block as its bytes once it has taken it, so the test does not
        // free it. From here `block` is the new block, and Unlock is given that one instead of the
        // pointer Lock returned.
        block = std::malloc(blockBytes);
        std::memcpy(block, c.after.data(), blockBytes);
        ASSERT_EQ(DSoundBufferTakeBytes(buffer, block, blockBytes), DS_OK);
      } else {
        std::memcpy(block, c.after.data(), blockBytes);
      }
      EXPECT_EQ(Pull(50), c.heardBefore) << "while locked, the mixer keeps the sound it had";
      ASSERT_EQ(buffer->Unlock(block, blockBytes, nullptr, 0), DS_OK);
      EXPECT_EQ(Pull(10), c.heardAfter) << "from Unlock on, the new sound plays";
      // The buffer loops, so without this it would go on sounding in the mix of the next case and
      // spoil its exact samples.
      ASSERT_EQ(buffer->Stop(), DS_OK);
      LPVOID again = nullptr;
      ASSERT_EQ(buffer->Lock(0, 0, &again, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
      if (taken) {
        EXPECT_EQ(again, block) << "the taken block is the buffer's bytes";
      }
      ASSERT_EQ(buffer->Unlock(again, blockBytes, nullptr, 0), DS_OK);
    }
  }
}

// A buffer handed its bytes before any Lock, with the device copy made beforehand, plays what one written through Lock and converted at Unlock plays; it never has bytes
// of its own, and Lock then hands out the taken block.
TEST_F(Playback, ADeviceCopyMadeBeforehandPlaysAsUnlocksOwn) {
  // 8820 divides by every block size used below (1, 2 and 4 bytes), so each format gets whole
  // frames.
  std::vector<BYTE> noise(8820);
  std::uint32_t seed = 7;
  // A linear congruential generator with a fixed seed gives the same noise on each run. The
  // unsigned arithmetic wraps at 32 bits by definition, and the top byte is used because the low
  // bits of such a generator repeat after short periods.
  for (BYTE& b : noise) b = static_cast<BYTE>((seed = seed * 1664525u + 1013904223u) >> 24);
  const WAVEFORMATEX formats[] = {PcmFormat(44100, 1, 16), PcmFormat(22050, 1, 8), PcmFormat(22050, 2, 16),
                                  PcmFormat(11025, 2, 8), PcmFormat(44100, 2, 16)};
  for (WAVEFORMATEX format : formats) {
    SCOPED_TRACE(std::to_string(format.nSamplesPerSec) + "/" + std::to_string(format.nChannels) + "/" +
                 std::to_string(format.wBitsPerSample));
    IDirectSoundBuffer* written = Buffer(format, noise);
    ASSERT_EQ(written->Play(0, 0, 0), DS_OK);
    // 4410 frames are all of the 44,100 Hz mono sound, but a quarter of the 22,050 Hz 8-bit one
    // (8820 own frames, 17640 device frames). In 44,100 Hz stereo the noise lasts 2205 frames, and
    // the rest is silence.
    const std::vector<std::int16_t> heard = Pull(4410);
    // The longer sounds are still playing here and would be added to what `taking` plays.
    ASSERT_EQ(written->Stop(), DS_OK);

    void* block = std::malloc(noise.size());
    std::memcpy(block, noise.data(), noise.size());
    void* copy = nullptr;
    ASSERT_EQ(DSoundMakeDeviceCopy(&format, block, static_cast<DWORD>(noise.size()), &copy), DS_OK);
    EXPECT_EQ(copy == nullptr, format.nSamplesPerSec == 44100 && format.nChannels == 2 && format.wBitsPerSample == 16)
        << "no copy for the device's own format";
    DSBUFFERDESC desc = SecondaryDesc(&format, static_cast<DWORD>(noise.size()));
    IDirectSoundBuffer* taking = nullptr;
    // Created straight from sound_ so that no bytes are written to it before it takes the block.
    ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &taking, nullptr), DS_OK);
    buffers_.push_back(taking);
    // No Lock comes before this call, yet the Unlock after it is still what ends the handover. For
    // the device's own format `copy` is null here. Neither block is freed by the test afterwards.
    ASSERT_EQ(DSoundBufferTakeBytes(taking, block, static_cast<DWORD>(noise.size()), copy), DS_OK);
    ASSERT_EQ(taking->Unlock(block, static_cast<DWORD>(noise.size()), nullptr, 0), DS_OK);
    ASSERT_EQ(taking->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Pull(4410), heard);
    LPVOID locked = nullptr;
    DWORD lockedBytes = 0;
    ASSERT_EQ(taking->Lock(0, 0, &locked, &lockedBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(locked, block);
    ASSERT_EQ(taking->Unlock(locked, lockedBytes, nullptr, 0), DS_OK);
    ASSERT_EQ(taking->Stop(), DS_OK);
  }
}

// Widening 8-bit samples subtracts 128 and multiplies by 256: 0xFF gives 127 * 256 = 32512, so the
// top of the 16-bit range is not reached, while 0x00 gives exactly -32768.
TEST_F(Playback, AtTheDeviceRateEachFrameBecomesOneDeviceFrame) {
  const struct Case {
    const char* what;
    WAVEFORMATEX format;
    std::vector<BYTE> bytes;
    std::vector<std::int16_t> heard;
  } cases[] = {
      {"16-bit mono goes to both channels", PcmFormat(44100, 1, 16), BytesOf({1, -2, 300, -32768}),
       {1, 1, -2, -2, 300, 300, -32768, -32768}},
      {"8-bit stereo is widened, channels kept", PcmFormat(44100, 2, 8), {0x00, 0xFF, 0x80, 0x40},
       {-32768, 32512, 0, -16384}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Buffer(c.format, c.bytes)->Play(0, 0, 0), DS_OK) << c.what;
    // Pulling exactly the length of the sound lets it end, so the next case starts from a silent
    // mix.
    EXPECT_EQ(Pull(c.heard.size() / 2), c.heard) << c.what;
  }
}

TEST_F(Playback, MixSumsVoicesAndClipsOnceAtTheEnd) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> voices;  // each voice a constant
    std::int16_t expected;
  };
  // The last case tells when clipping happens: limiting after each voice would give 32767 - 30000
  // = 2767 instead of 30000.
  const Case cases[] = {
      {"plain sum", {1000, -300, 7}, 707},
      {"above the top", {20000, 20000}, 32767},
      {"below the bottom", {-20000, -20000}, -32768},
      {"clipped only after the last voice", {30000, 30000, -30000}, 30000},
  };
  for (const Case& c : cases) {
    // Each voice lasts 64 frames, as long as the pull below, so none is left over for the next
    // case.
    for (std::int16_t value : c.voices) ASSERT_EQ(StereoBuffer(Constant(64, value))->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Pull(64), Constant(64, c.expected)) << c.name;
  }
  ASSERT_EQ(StereoBuffer(Ramp(300, 1))->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(StereoBuffer(Ramp(300, 5000))->Play(0, 0, 0), DS_OK);
  const std::vector<std::int16_t> out = Pull(300);
  const std::vector<std::int16_t> a = Ramp(300, 1);
  const std::vector<std::int16_t> b = Ramp(300, 5000);
  // Two different ramps show that voices are added frame by frame without a shift, which constants
  // could not. Their sums stay well below the clipping level.
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], a[i] + b[i]) << "sample " << i;
}

TEST_F(Playback, VolumeIsHundredthsOfADecibel) {
  struct Case {
    LONG hundredthsDb;
    double gain;
  };
  // The gain is 10 to the power of hundredthsDb / 2000: -600 gives 10^-0.3 = 0.50119, which takes
  // 16000 to about 8019. -10000 is the lowest volume DirectSound has and is expected to be
  // silence.
  const Case cases[] = {{0, 1.0}, {-600, 0.50119}, {-2000, 0.1}, {-6000, 0.001}, {-10000, 0.0}};
  for (const Case& c : cases) {
    IDirectSoundBuffer* buffer = StereoBuffer(Constant(64, 16000));
    ASSERT_EQ(buffer->SetVolume(c.hundredthsDb), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const std::vector<std::int16_t> out = Pull(64);
    for (std::int16_t sample : out) ASSERT_NEAR(sample, 16000 * c.gain, 1.0) << c.hundredthsDb << " dB/100";
    EXPECT_EQ(Status(buffer), 0u) << "a silent buffer still plays to its end";
  }
}

TEST_F(Playback, EightBitMonoBecomesSignedSixteenBitOnBothChannels) {
  IDirectSoundBuffer* buffer = Buffer(PcmFormat(44100, 1, 8), {0x00, 0x80, 0xFF, 0x40});
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // 8-bit samples are unsigned with silence at 0x80, and each of the four bytes becomes a left and
  // right pair.
  EXPECT_EQ(Pull(4), (std::vector<std::int16_t>{-32768, -32768, 0, 0, 32512, 32512, -16384, -16384}));
}

TEST_F(Playback, PositionsAreTheBuffersOwnBytes) {
  // 22,050 Hz mono 16-bit: 2 bytes a frame, and two device frames to each of its own.
  IDirectSoundBuffer* buffer = Buffer(PcmFormat(22050, 1, 16), std::vector<BYTE>(44100));
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  Pull(22050);
  DWORD play = 0;
  DWORD write = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  // 22050 device frames are 11025 of the buffer's own, at 2 bytes each.
  EXPECT_EQ(play, 22050u) << "half a second in";
  EXPECT_EQ(write, 22050u + 440) << "one mix pass (441 device frames, 220 of its own) ahead";
  ASSERT_EQ(buffer->Stop(), DS_OK);
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(write, play) << "a stopped buffer writes where it plays";

  // At 32,000 Hz a buffer frame is 1.378 device frames: a position set reads back unchanged.
  IDirectSoundBuffer* odd = Buffer(PcmFormat(32000, 1, 16), std::vector<BYTE>(64000));
  // Frame 617 (byte 1234) lies at device frame 850.3. A position kept as the whole device frame
  // 850 would come back as frame 616, byte 1232. 63998 is the last frame of the buffer.
  for (DWORD position : {0u, 2u, 1234u, 33334u, 63998u}) {
    ASSERT_EQ(odd->SetCurrentPosition(position), DS_OK);
    EXPECT_EQ(PlayBytes(odd), position);
  }
  ASSERT_EQ(odd->SetCurrentPosition(1235), DS_OK);
  EXPECT_EQ(PlayBytes(odd), 1234u) << "rounded down to a whole block";
}

// --- conversion to 44,100 Hz stereo ---

struct SourceFormat {
  DWORD rateHz;
  WORD channels;
  WORD bits;
  double seconds;
};

// GoogleTest needs unique names of letters, digits and underscores, such as 22050Hz1ch8bit. The
// length is not part of the name, so two entries that differ only in `seconds` would clash.
std::string FormatName(const ::testing::TestParamInfo<SourceFormat>& info) {
  return std::to_string(info.param.rateHz) + "Hz" + std::to_string(info.param.channels) + "ch" +
         std::to_string(info.param.bits) + "bit";
}

// One period is exactly 100 device frames at 44,100 Hz.
constexpr double kToneHz = 441.0;
constexpr double kToneAmplitude = 0.5;  // of full scale

// A 441 Hz tone in the given format; a second channel carries it inverted, so the layout
// after conversion can be checked.
std::vector<BYTE> Tone(const SourceFormat& f, std::size_t frames) {
  std::vector<BYTE> bytes;
  for (std::size_t i = 0; i < frames; ++i) {
    const double value = kToneAmplitude * std::sin(2 * M_PI * kToneHz * static_cast<double>(i) / f.rateHz);
    for (int channel = 0; channel < f.channels; ++channel) {
      const double signedValue = channel == 0 ? value : -value;
      if (f.bits == 8) {
        // Centred on 128 and scaled by 127, the value stays within 1 to 255 and its inverse
        // mirrors it: 0.25 gives 160 and -0.25 gives 96, both 32 from the centre.
        bytes.push_back(static_cast<BYTE>(std::lround(128 + 127 * signedValue)));
      } else {
        const auto sample = static_cast<std::int16_t>(std::lround(32767 * signedValue));
        // PCM samples are little-endian, low byte first: 16384 (0x4000) is stored as 00 40.
        bytes.push_back(static_cast<BYTE>(sample & 0xFF));
        bytes.push_back(static_cast<BYTE>((sample >> 8) & 0xFF));
      }
    }
  }
  return bytes;
}

class Conversion : public OfflineDevice, public ::testing::WithParamInterface<SourceFormat> {};

TEST_P(Conversion, KeepsPitchLengthAndLevel) {
  const SourceFormat& f = GetParam();
  const auto ownFrames = static_cast<std::size_t>(f.rateHz * f.seconds);
  // Taken from the whole frames the buffer really has, not from `seconds`: a quarter second at
  // 11,025 Hz is cut to 2756 frames, which last 11024 device frames, not 11025.
  const auto deviceFrames = static_cast<std::size_t>(std::lround(ownFrames * 44100.0 / f.rateHz));
  IDirectSoundBuffer* buffer = Buffer(PcmFormat(f.rateHz, f.channels, f.bits), Tone(f, ownFrames));
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);

  // Stopping one frame short and then pulling that frame pins the length from both sides: still
  // playing before it, ended after it.
  std::vector<std::int16_t> out = Pull(deviceFrames - 1);
  EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING) << "the sound lasts " << deviceFrames << " frames";
  out = Concat(out, Pull(1));
  EXPECT_EQ(Status(buffer), 0u) << "the sound lasts " << deviceFrames << " frames";
  EXPECT_EQ(Pull(100), Constant(100, 0));

  // Away from the edges, where the resampler's filter rings: pitch, level and channels.
  const std::size_t margin = 500;
  int upwardCrossings = 0;
  int peak = 0;
  // The sound must be longer than twice the margin, or the unsigned subtraction would wrap. The
  // shortest here has 11024 frames, which leaves 10024 to check.
  for (std::size_t i = margin; i < deviceFrames - margin; ++i) {
    const int left = out[2 * i];
    const int right = out[2 * i + 1];
    // Counts one crossing a period, on the first sample that is no longer negative; a sample of
    // exactly 0 belongs to the rise.
    if (out[2 * (i - 1)] < 0 && left >= 0) ++upwardCrossings;
    peak = std::max(peak, std::abs(left));
    ASSERT_NEAR(right, f.channels == 1 ? left : -left, 4) << "frame " << i << " (a few steps of rounding)";
  }
  // 10024 frames give 100.24 periods. The count is whole and depends on where in a period the
  // window starts, hence the tolerance of 1.
  const double expectedCrossings = kToneHz * static_cast<double>(deviceFrames - 2 * margin) / 44100;
  EXPECT_NEAR(upwardCrossings, expectedCrossings, 1.0) << "the tone stays at 441 Hz";
  // The peak may lie about 983 steps to either side of 16383.5.
  EXPECT_NEAR(peak, kToneAmplitude * 32767, 0.03 * 32767) << "the level stays";
}

TEST_P(Conversion, IsTheSameEveryTime) {
  const SourceFormat& f = GetParam();
  const auto ownFrames = static_cast<std::size_t>(f.rateHz * f.seconds);
  std::vector<std::vector<std::int16_t>> mixes;
  for (int copy = 0; copy < 2; ++copy) {
    IDirectSoundBuffer* buffer = Buffer(PcmFormat(f.rateHz, f.channels, f.bits), Tone(f, ownFrames));
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // The 100 extra frames reach past the end, so the first buffer has stopped before the second
    // starts and cannot mix into it.
    mixes.push_back(Pull(static_cast<std::size_t>(44100 * f.seconds) + 100));
  }
  EXPECT_EQ(mixes[0], mixes[1]) << "two buffers of the same sound convert to the same samples";
}

// The rates lie on both sides of the device's, from 8,000 to 192,000 Hz; the 44,100 Hz mono entry
// changes only the channel count.
INSTANTIATE_TEST_SUITE_P(Formats, Conversion,
                         ::testing::Values(SourceFormat{22050, 1, 8, 1.0}, SourceFormat{8000, 1, 8, 0.25},
                                           SourceFormat{11025, 2, 8, 0.25}, SourceFormat{22050, 2, 16, 0.25},
                                           SourceFormat{48000, 2, 16, 0.25}, SourceFormat{96000, 1, 16, 0.25},
                                           SourceFormat{192000, 2, 16, 0.25},
                                           SourceFormat{44100, 1, 16, 0.25}),
                         FormatName);

}  // namespace
