// Play, Stop, Pause, Resume and ClearPause, heard through the offline mix. The sounds are
// 44,100 Hz 16-bit stereo, which the mix passes through unchanged, so every expectation is exact.
#include "platform/winmm/winmm.h"
#include "tests/sound/sound_fixture.h"

namespace {

// Frame i of the ramp is (3i + 1, -(3i + 1)): every sample differs, so the mix shows where
// a sound plays from.
std::vector<std::int16_t> Ramp(std::size_t first, std::size_t count) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = first; i < first + count; ++i) {
    // The cast keeps the value only up to i = 10922, where 3i + 1 is 32767; the longest ramp here,
    // 8000 frames, ends at 23998.
    samples.push_back(static_cast<std::int16_t>(3 * i + 1));
    samples.push_back(static_cast<std::int16_t>(-(3 * static_cast<int>(i) + 1)));
  }
  return samples;
}

std::string RampPcm(std::size_t frames) {
  std::string bytes;
  for (std::int16_t s : Ramp(0, frames)) bytes += Le16(static_cast<std::uint16_t>(s));
  return bytes;
}

class SoundControl : public SoundTest {
 protected:
  // The reference stays valid while later sounds are added, since sounds_ holds pointers and only
  // those move when it grows. The load is checked with EXPECT because ASSERT needs a function that
  // returns void.
  CDSBuffer& RampSound(std::size_t frames) {
    CDSBuffer& sound = Sound(File("ramp.wav", PcmWave(2, 44100, 16, RampPcm(frames))));
    EXPECT_EQ(sound.Load(), 0);
    return sound;
  }
};

TEST_F(SoundControl, PlayRestartsAPlayingSoundAsOneVoice) {
  CDSBuffer& sound = RampSound(8000);
  ASSERT_EQ(sound.Play(), 0);
  EXPECT_EQ(Pull(100), Ramp(0, 100));
  ASSERT_EQ(sound.Play(), 0);
  // Frame 0 has to read 1 again. Had the second Play been ignored it would read 301, and a second
  // voice on top of the first would give 302.
  EXPECT_EQ(Pull(100), Ramp(0, 100)) << "from its beginning, and not on top of the first start";
}

TEST_F(SoundControl, AFinishedSoundPlaysAgainFromItsBeginning) {
  CDSBuffer& sound = RampSound(8000);
  ASSERT_EQ(sound.Play(), 0);
  Pull(8000);
  EXPECT_EQ(sound.IsPlaying(), 0) << "it stops by itself at its end";
  ASSERT_EQ(sound.Play(), 0);
  EXPECT_EQ(sound.IsPlaying(), 1);
  EXPECT_EQ(Pull(50), Ramp(0, 50));
}

TEST_F(SoundControl, ResumeContinuesFromThePauseAtFullVolume) {
  CDSBuffer& sound = RampSound(8000);
  ASSERT_EQ(sound.Play(), 0);
  Pull(100);
  // DirectSound counts volume in hundredths of a decibel, so -2000 is a tenth of the amplitude: if
  // it outlasted the resume, frame 100 would read about 30 instead of 301.
  ASSERT_EQ(sound.pDSB->SetVolume(-2000), DS_OK);
  EXPECT_EQ(sound.Pause(timeGetTime()), 0);
  EXPECT_EQ(sound.bWasPlaying, 1);
  EXPECT_EQ(Pull(50), std::vector<std::int16_t>(100, 0)) << "it stops at the next mix";
  EXPECT_EQ(sound.IsPlaying(), 0);
  sound.Resume(timeGetTime());
  EXPECT_EQ(sound.bWasPlaying, 0);
  // The 50 silent frames pulled during the pause do not advance the sound, so it goes on at frame
  // 100, not 150.
  EXPECT_EQ(Pull(100), Ramp(100, 100));
}

TEST_F(SoundControl, OnlyASoundThatPlayedAtThePauseResumes) {
  CDSBuffer& idle = RampSound(8000);
  EXPECT_EQ(idle.Pause(timeGetTime()), 0);
  EXPECT_EQ(idle.bWasPlaying, 0);
  idle.Resume(timeGetTime());
  EXPECT_EQ(idle.IsPlaying(), 0) << "it was not playing at the pause";

  CDSBuffer& stopped = RampSound(8000);
  ASSERT_EQ(stopped.Play(), 0);
  stopped.Pause(timeGetTime());
  stopped.Stop();
  stopped.ClearPause();
  stopped.Resume(timeGetTime());
  EXPECT_EQ(stopped.IsPlaying(), 0) << "stopping the chart clears the pause";
}

TEST_F(SoundControl, ASoundWithoutBufferDoesNothing) {
  CDSBuffer& sound = Sound("");
  EXPECT_EQ(sound.Play(), 1);
  EXPECT_EQ(sound.Stop(), 1);
  EXPECT_EQ(sound.IsPlaying(), 0);
  EXPECT_EQ(sound.Pause(timeGetTime()), 1);
  // Pause has just returned 1, so the flag is set by hand: Resume has to clear it even when there
  // is no buffer to start.
  sound.bWasPlaying = 1;
  sound.Resume(timeGetTime());
  EXPECT_EQ(sound.bWasPlaying, 0);
}

}  // namespace
