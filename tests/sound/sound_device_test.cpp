// CDSound: Init step by step, the looping silent buffer, the sound slots and Term.
#include "sound/sound_device.h"
#include "tests/sound/sound_fixture.h"

namespace {

// These tests build their own CDSound, because they make single steps of Init fail and look at
// what is left.
class SoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure still queued from an earlier test would hit the wrong call here.
    DSoundClearFailures();
    DSoundSetOutput(DSoundOutput::kOffline);
  }
  void TearDown() override {
    DSoundClearFailures();
    DSoundSetOutput(DSoundOutput::kDevice);
    // This runs after the test body's locals are gone, so it also checks that destroying a CDSound
    // releases its buffers when the body never called Term.
    EXPECT_EQ(DSoundLiveBufferCount(), 0);
  }
  LogCapture log_;
};

TEST_F(SoundDevice, InitLeavesTwoSecondsOfSilenceLooping) {
  CDSound device;
  ASSERT_EQ(device.Init(TestWindow()), 0);
  EXPECT_EQ(device.wfxPrimary.nSamplesPerSec, 44100u);
  EXPECT_EQ(device.wfxPrimary.nChannels, 2);
  EXPECT_EQ(device.wfxPrimary.wBitsPerSample, 16);
  ASSERT_NE(device.pSilent, nullptr);
  EXPECT_EQ(device.pSilent, device.pSilentNew);
  EXPECT_EQ(DSoundLiveBufferCount(), 1) << "the silent buffer is the only one";

  DWORD status = 0;
  ASSERT_EQ(device.pSilent->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  LPVOID block = nullptr;
  DWORD bytes = 0;
  ASSERT_EQ(device.pSilent->Lock(0, 0, &block, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  // 44,100 frames of 4 bytes for 2 seconds make 352,800 bytes.
  EXPECT_EQ(bytes, 352800u);
  const std::string contents(static_cast<const char*>(block), bytes);
  EXPECT_EQ(contents.find_first_not_of('\0'), std::string::npos);
  device.pSilent->Unlock(block, bytes, nullptr, 0);

  // Two seconds are 88,200 frames, so 100,000 frames run past the end of the buffer and a sound
  // that did not loop would have stopped.
  std::vector<std::int16_t> mix(2 * 100000);
  ASSERT_EQ(DSoundMixOffline(mix.data(), 100000), 100000u);
  ASSERT_EQ(device.pSilent->GetStatus(&status), DS_OK);
  EXPECT_EQ(status & DSBSTATUS_PLAYING, DSBSTATUS_PLAYING) << "it loops past its two seconds";
  EXPECT_EQ(log_.text(), "");
}

TEST_F(SoundDevice, InitReportsTheFailingStep) {
  const struct Case {
    DSoundCall call;
    // Init returns the number of the step that failed, and creating, locking and unlocking the
    // silent buffer all count as step 5. One refused creation is enough here: unlike
    // CDSBuffer::CreateDSB, there is no second attempt.
    int step;
    const char* log;
  } cases[] = {
      {DSoundCall::kDirectSoundCreate, 1, ""},
      {DSoundCall::kSetCooperativeLevel, 2, ""},
      {DSoundCall::kCreatePrimaryBuffer, 3, ""},
      {DSoundCall::kSetFormat, 4, ""},
      {DSoundCall::kCreateSoundBuffer, 5, "HRESULT->DSERR_OUTOFMEMORY\nCDSound::CreateSilentBuffer CreateDSBError\n"},
      {DSoundCall::kLock, 5, "CDSound::CreateSilentBuffer LockError\n"},
      {DSoundCall::kUnlock, 5, "CDSound::CreateSilentBuffer UnlockError\n"},
  };
  for (const Case& c : cases) {
    log_.clear();
    DSoundFailNext(c.call, DSERR_OUTOFMEMORY);
    CDSound device;
    EXPECT_EQ(device.Init(TestWindow()), c.step);
    EXPECT_EQ(log_.text(), c.log) << "step " << c.step;
    // A pointer is set only once its own step has passed: pDS is made in step 1 and pPrimary in
    // step 3, so a failure in step 3 leaves pDS set and pPrimary null.
    EXPECT_EQ(device.pDS != nullptr, c.step > 1) << "step " << c.step;
    EXPECT_EQ(device.pPrimary != nullptr, c.step > 3) << "step " << c.step;
    EXPECT_EQ(device.Term(), 0);
    EXPECT_EQ(device.pDS, nullptr);
    EXPECT_EQ(device.pPrimary, nullptr);
    EXPECT_EQ(device.pSilent, nullptr);
    EXPECT_EQ(DSoundLiveBufferCount(), 0) << "step " << c.step << ": Term releases what Init made";
  }
}

TEST_F(SoundDevice, TermEmptiesEverySlot) {
  CDSound device;
  ASSERT_EQ(device.Init(TestWindow()), 0);
  // The first slot, one in between and the last one, to catch a loop in Term that stops short at
  // either end.
  const int ids[] = {0, 575, kObjectIdCount - 1};
  for (int id : ids) {
    // The device takes over the sound: Term deletes it and empties the slot, so the test must not
    // delete it too.
    device.pBuffer[id] = new CDSBuffer(device.pDS);
    device.pBuffer[id]->wfxPcm = PcmFormat(44100, 2, 16);
    ASSERT_EQ(device.pBuffer[id]->CreateDSB(100), 0);
  }
  // Three sounds and the silent buffer that Init made.
  EXPECT_EQ(DSoundLiveBufferCount(), 4);
  EXPECT_EQ(device.Term(), 0);
  for (int id : ids) EXPECT_EQ(device.pBuffer[id], nullptr) << id;
  EXPECT_EQ(device.pSilentNew, nullptr);
  EXPECT_EQ(DSoundLiveBufferCount(), 0);
  EXPECT_EQ(device.Term(), 0) << "Term on an empty device does nothing";
}

TEST_F(SoundDevice, SilentBufferAndCompactNeedADevice) {
  CDSound device;
  // Before Init there is no device to work on, so each of these calls returns 1 and logs nothing.
  EXPECT_EQ(device.Compact(), 1);
  EXPECT_EQ(device.CreateSilentBuffer(2), 1);
  EXPECT_EQ(device.PlaySilentBuffer(), 1);
  EXPECT_EQ(device.StopSilentBuffer(), 1);
  EXPECT_EQ(log_.text(), "");

  ASSERT_EQ(device.Init(TestWindow()), 0);
  EXPECT_EQ(device.Compact(), 0);
  EXPECT_EQ(device.CreateSilentBuffer(1), 0);
  EXPECT_EQ(DSoundLiveBufferCount(), 1) << "a new silent buffer replaces the old one";
}

}  // namespace
