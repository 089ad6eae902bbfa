// Timed starts and stops on the offline device, whose line is drawn at each pull from the
// virtual clock's reading: a start timed after that reading lands that many frames (44.1 a
// millisecond) into the pulls that follow, where a restart, a pause and a resume take effect.
#include <string>

#include "platform/kernel32/clock.h"
#include "tests/dsound/dsound_fixture.h"

namespace {

constexpr DWORD kClockMs = 5000;
constexpr std::int16_t kClick = 20000;

// The frames at which `samples` (interleaved stereo) rise to a click's level from below it.
std::vector<std::size_t> ClickFrames(const std::vector<std::int16_t>& samples) {
  std::vector<std::size_t> frames;
  for (std::size_t i = 0; i < samples.size() / 2; ++i) {
    if (samples[i * 2] >= kClick && (i == 0 || samples[i * 2 - 2] < kClick)) frames.push_back(i);
  }
  return frames;
}

std::string Text(const std::vector<std::size_t>& frames) {
  std::string text;
  for (std::size_t frame : frames) text += (text.empty() ? "" : " ") + std::to_string(frame);
  return text;
}

class Schedule : public OfflineDevice {
 protected:
  void SetUp() override {
    OfflineDevice::SetUp();
    PlatformClockUseVirtual(kClockMs);
    Pull(100);  // the line: frame 0 at kClockMs
  }
  void TearDown() override {
    PlatformClockUseReal();
    OfflineDevice::TearDown();
  }

  // A click on its first frame, then `frames` - 1 frames of a low level.
  IDirectSoundBuffer* Click(std::size_t frames) {
    std::vector<std::int16_t> samples = Constant(frames, 100);
    samples[0] = samples[1] = kClick;
    return StereoBuffer(samples);
  }
};

TEST_F(Schedule, StartsLandOnTheFramesOfTheirReadings) {
  IDirectSoundBuffer* click = Click(44);
  // 5 ms after the line is frame 220.5, rounded up; 100 frames are pulled already.
  for (DWORD ms : {5u, 10u, 15u, 17u, 40u}) ASSERT_EQ(DSoundBufferPlayAt(click, 0, kClockMs + ms, TRUE), DS_OK);
  EXPECT_EQ(Text(ClickFrames(Pull(2000))), "121 341 562 650 1664") << "frames after the first 100";
  EXPECT_EQ(Status(click), 0u) << "it stopped at its end";
}

TEST_F(Schedule, AStartAlreadyMixedTakesTheNextPass) {
  IDirectSoundBuffer* click = Click(44);
  ASSERT_EQ(DSoundBufferPlayAt(click, 0, kClockMs + 1, TRUE), DS_OK);  // frame 44, pulled already
  EXPECT_EQ(Text(ClickFrames(Pull(500))), "0");
}

TEST_F(Schedule, ARestartLetsTheSoundPlayOnUntilIt) {
  IDirectSoundBuffer* ramp = StereoBuffer(Ramp(1000));
  ASSERT_EQ(ramp->Play(0, 0, 0), DS_OK);
  Pull(200);                                                          // the line: frame 100 at kClockMs
  ASSERT_EQ(DSoundBufferPlayAt(ramp, 0, kClockMs + 5, TRUE), DS_OK);  // frame 321, 21 on
  const std::vector<std::int16_t> out = Pull(300);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 42), Ramp(21, 1 + 3 * 200)) << "plays on";
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 42, out.end()), Ramp(279)) << "then from its beginning";
}

// A pause stops a sound on the frame of its reading, a resume goes on from there on the frame
// of its own.
TEST_F(Schedule, PauseAndResumeTakeEffectOnTheirFrames) {
  IDirectSoundBuffer* ramp = StereoBuffer(Ramp(1000));
  ASSERT_EQ(ramp->Play(0, 0, 0), DS_OK);                      // from frame 100
  ASSERT_EQ(DSoundBufferStopAt(ramp, kClockMs + 5), DS_OK);  // frame 221
  std::vector<std::int16_t> out = Pull(300);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 242), Ramp(121));
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 242, out.end()), Constant(179, 0)) << "then stopped";
  EXPECT_EQ(Status(ramp), 0u);
  ASSERT_EQ(DSoundBufferPlayAt(ramp, 0, kClockMs + 20, FALSE), DS_OK);  // line frame 100: frame 982
  out = Pull(700);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 2 * 582), Constant(582, 0));
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 2 * 582, out.end()), Ramp(118, 1 + 3 * 121))
      << "it goes on where it stopped";
}

TEST_F(Schedule, ASoundThatEndsBeforeItsPauseDoesNotResume) {
  IDirectSoundBuffer* click = Click(50);
  ASSERT_EQ(click->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(DSoundBufferStopAt(click, kClockMs + 5), DS_OK);
  Pull(300);
  ASSERT_EQ(DSoundBufferPlayAt(click, 0, kClockMs + 6, FALSE), DS_OK);
  EXPECT_EQ(Pull(800), Constant(800, 0)) << "it reached its end, not the pause";
  EXPECT_EQ(Status(click), 0u);
}

// The frame after a resume starts the sounds timed before its reading: one timed before the
// resume's frame begins there, with nothing left to resume.
TEST_F(Schedule, ARestartBeforeAResumesFrameLeavesNothingToResume) {
  IDirectSoundBuffer* ramp = StereoBuffer(Ramp(2000));
  ASSERT_EQ(ramp->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(DSoundBufferStopAt(ramp, kClockMs + 2), DS_OK);
  Pull(300);                                                            // the line: frame 100
  ASSERT_EQ(DSoundBufferPlayAt(ramp, 0, kClockMs + 20, FALSE), DS_OK);  // frame 982
  ASSERT_EQ(DSoundBufferPlayAt(ramp, 0, kClockMs + 10, TRUE), DS_OK);   // frame 541
  const std::vector<std::int16_t> out = Pull(1000);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 2 * 141), Constant(141, 0));
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 2 * 141, out.end()), Ramp(859)) << "from its beginning, on";
}

// Starts handed over ahead of a pause: those after its frame are dropped, one on its frame is
// held at its beginning and a resume plays it, and a voice left with no start stops at once.
TEST_F(Schedule, AStopDropsTheStartsTimedAfterIt) {
  IDirectSoundBuffer* click = Click(44);
  for (DWORD ms : {5u, 10u, 15u}) ASSERT_EQ(DSoundBufferPlayAt(click, 0, kClockMs + ms, TRUE), DS_OK);
  ASSERT_EQ(DSoundBufferStopAt(click, kClockMs + 10), DS_OK);
  EXPECT_EQ(Text(ClickFrames(Pull(1000))), "121") << "the start at the stop's frame waits for a resume";
  ASSERT_EQ(DSoundBufferPlayAt(click, 0, kClockMs + 40, FALSE), DS_OK);  // frame 1864
  EXPECT_EQ(Text(ClickFrames(Pull(1000))), "764") << "resumed from its beginning, once";

  IDirectSoundBuffer* later = Click(44);
  ASSERT_EQ(DSoundBufferPlayAt(later, 0, kClockMs + 80, TRUE), DS_OK);
  ASSERT_EQ(DSoundBufferStopAt(later, kClockMs + 60), DS_OK);
  EXPECT_EQ(Status(later), 0u) << "nothing left to start: stopped at once";
  ASSERT_EQ(DSoundBufferPlayAt(later, 0, kClockMs + 90, FALSE), DS_OK);
  EXPECT_EQ(Pull(5000), Constant(5000, 0)) << "it never started, so nothing resumes";
}

// A sound card that mixes 2 % slower than the clock (every fifth pass pulled 11 ms after the
// one before, the others 10): while a timed sound plays, the line is kept, so that what is timed
// keeps time with it; once none has played for a while (a pause, a wait for a command), the line
// follows the card, and a start made then is not delayed by the lag that built up before.
TEST_F(Schedule, ACardsLineFollowsItOnceNoTimedSoundHasPlayedForAWhile) {
  sound_->Release();
  DSoundSetOutput(DSoundOutput::kOfflineCard);
  ASSERT_EQ(DirectSoundCreate(nullptr, &sound_, nullptr), DS_OK);
  ASSERT_EQ(sound_->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
  IDirectSoundBuffer* click = Click(44);
  IDirectSoundBuffer* hum = StereoBuffer(Constant(441, 100));
  int pulled = 0;
  auto passes = [&pulled](int count) {
    std::vector<std::int16_t> out;
    for (int i = 0; i < count; ++i) {
      const std::vector<std::int16_t> pass = Pull(441);
      out.insert(out.end(), pass.begin(), pass.end());
      PlatformClockAdvance(++pulled % 5 == 0 ? 11 : 10);
    }
    return out;
  };
  for (const bool humming : {true, false}) {
    if (humming) {
      ASSERT_EQ(DSoundBufferPlayAt(hum, DSBPLAY_LOOPING, PlatformClockNowMs(), TRUE), DS_OK);
    }
    passes(100);
    if (humming) {
      ASSERT_EQ(DSoundBufferStopAt(hum, PlatformClockNowMs()), DS_OK);
    }
    ASSERT_EQ(DSoundBufferPlayAt(click, 0, PlatformClockNowMs(), TRUE), DS_OK);
    const std::vector<std::size_t> clicks = ClickFrames(passes(10));
    ASSERT_EQ(clicks.size(), 1u) << humming;
    // The start comes 10 ms after the last pull, whose pass ends 10 ms on: on a line drawn at
    // that pull it lands 12 ms after the mix's end; the card's lag behind its line adds.
    const double lagMs = clicks[0] / 44.1 - DSoundScheduleDelayMs(sound_);
    if (humming) {
      EXPECT_NEAR(lagMs, 20, 0.5) << "the line kept since the first pull while a timed sound plays";
    } else {
      // It follows from the least late of ten passes, once that one is over 1 ms behind.
      EXPECT_LT(lagMs, 4) << "the line followed the card while nothing timed played";
    }
  }
}

}  // namespace
