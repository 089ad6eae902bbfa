// CDSBuffer as an object: the secondary buffer's size and creation attempts, and release.
#include <cstdio>
#include <cstdlib>

#include "tests/sound/sound_fixture.h"

namespace {

using SoundBuffer = SoundTest;

// The size asked for becomes a duration, at least 150 ms, and the result is rounded up to whole
// frames. CD stereo runs at 176,400 bytes a second, so 150 ms is 26,460 bytes.
TEST_F(SoundBuffer, BuffersLastAtLeast150MsInWholeBlocks) {
  const struct Case {
    const char* what;
    WAVEFORMATEX format;
    // 30,001 bytes end one byte into a 4-byte frame and grow to 30,004. 4,294,968 bytes times
    // 1,000 for milliseconds would wrap to 704 in 32 bits, and the buffer would shrink to the 150
    // ms minimum.
    DWORD nBytes;
    DWORD expected;
  } cases[] = {
      {"10 ms of CD stereo gets 150 ms", PcmFormat(44100, 2, 16), 1764, 26460},
      {"nothing gets 150 ms", PcmFormat(44100, 2, 16), 0, 26460},
      {"170 ms raised to whole blocks", PcmFormat(44100, 2, 16), 30001, 30004},
      {"a duration that needs 64 bits to compute", PcmFormat(44100, 2, 16), 4294968, 4294968},
      {"150 ms of 22,050 Hz 8-bit mono", PcmFormat(22050, 1, 8), 100, 3307},
      {"exactly 150 ms is kept", PcmFormat(8000, 1, 16), 2400, 2400},
  };
  for (const Case& c : cases) {
    CDSBuffer& sound = Sound("");
    // The format has to be set first: CreateDSB takes the frame size and byte rate from it.
    sound.wfxPcm = c.format;
    ASSERT_EQ(sound.CreateDSB(c.nBytes), 0) << c.what;
    EXPECT_EQ(sound.nBufferBytes, c.expected) << c.what;
    // Both fields hold the same buffer, so code that clears one has to clear the other, as Term
    // does.
    EXPECT_EQ(sound.pDSB, sound.pDSBNew);
  }
  EXPECT_EQ(log_.text(), "");
}

TEST_F(SoundBuffer, TriesASimplerBufferWhenTheFirstIsRefused) {
  CDSBuffer& sound = Sound("");
  sound.wfxPcm = PcmFormat(44100, 2, 16);
  // The one queued refusal is used up by the first attempt, so the second succeeds. The call
  // returns 0, yet the log keeps the lines about the first.
  DSoundFailNext(DSoundCall::kCreateSoundBuffer, DSERR_CONTROLUNAVAIL);
  ASSERT_EQ(sound.CreateDSB(44100), 0);
  EXPECT_EQ(log_.text(), "HRESULT->DSERR_CONTROLUNAVAIL\nCDSBuffer::CreateDSB 1stCreateFailed\n");
  DSBCAPS caps = {};
  caps.dwSize = kDsBufferCapsBytes;
  ASSERT_EQ(sound.pDSB->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwFlags & (DSBCAPS_STATIC | DSBCAPS_CTRLPAN | DSBCAPS_GLOBALFOCUS), 0u)
      << "the second attempt asks for no static buffer, pan or global focus";
  EXPECT_EQ(caps.dwFlags & (DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME),
            DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME);
}

TEST_F(SoundBuffer, CreationFailuresAreLogged) {
  const struct Case {
    const char* what;
    DSoundCall call;
    // Creation is tried twice, so it takes 2 refusals to fail. GetCaps runs once the buffer
    // exists, so its failure returns 1 with pDSB still set.
    int times;
    const char* log;
    bool keepsBuffer;
  } cases[] = {
      {"both attempts refused", DSoundCall::kCreateSoundBuffer, 2,
       "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::CreateDSB 1stCreateFailed\n"
       "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::CreateDSB CreateDSBError\n",
       false},
      {"size not readable", DSoundCall::kGetCaps, 1, "CDSBuffer::CreateDSB GetCapsError\n", true},
  };
  for (const Case& c : cases) {
    log_.clear();
    CDSBuffer& sound = Sound("");
    sound.wfxPcm = PcmFormat(44100, 2, 16);
    DSoundFailNext(c.call, DSERR_OUTOFMEMORY, c.times);
    EXPECT_EQ(sound.CreateDSB(1000), 1) << c.what;
    EXPECT_EQ(log_.text(), c.log) << c.what;
    EXPECT_EQ(sound.pDSB != nullptr, c.keepsBuffer) << c.what;
  }
}

TEST_F(SoundBuffer, RefusesWithoutDeviceOrByteRate) {
  CDSBuffer orphan(nullptr);
  orphan.wfxPcm = PcmFormat(44100, 2, 16);
  EXPECT_EQ(orphan.CreateDSB(1000), 1);
  EXPECT_EQ(log_.text(), "CDSBuffer::CreateDSB DSobj==NULL\n");

  CDSBuffer& sound = Sound("");
  sound.wfxPcm = PcmFormat(44100, 2, 16);
  // With 0 bytes a second no duration can be worked out, and the call has to fail before a buffer
  // is made.
  sound.wfxPcm.nAvgBytesPerSec = 0;
  EXPECT_EQ(sound.CreateDSB(1000), 1);
  EXPECT_EQ(sound.pDSB, nullptr);
  EXPECT_EQ(DSoundLiveBufferCount(), 0);
}

TEST_F(SoundBuffer, TermReleasesOnceAndClosesHandlesByKind) {
  CDSBuffer& sound = Sound("");
  sound.wfxPcm = PcmFormat(44100, 2, 16);
  ASSERT_EQ(sound.CreateDSB(1000), 0);
  sound.pData = static_cast<BYTE*>(std::malloc(10));
  EXPECT_EQ(sound.Term(), 0);
  EXPECT_EQ(sound.pDSB, nullptr);
  EXPECT_EQ(sound.pDSBNew, nullptr);
  EXPECT_EQ(sound.pData, nullptr);
  EXPECT_EQ(DSoundLiveBufferCount(), 0);
  EXPECT_EQ(sound.Term(), 0) << "a second Term finds nothing to release";

  // A handle held while nKind says nothing cannot be closed: it is forgotten with a line.
  int notAHandle = 0;
  // The address of a local int is no real handle, so the close calls must clear the fields without
  // handing it to a closing function.
  sound.hFile = &notAHandle;
  sound.hDecoder = &notAHandle;
  EXPECT_EQ(sound.CloseFile(), 1);
  EXPECT_EQ(sound.CloseDecoder(), 1);
  EXPECT_EQ(log_.text(), "CDSBuffer::Term hFile Error?\nCDSBuffer::Term hAcm Error?\n");
  EXPECT_EQ(sound.hFile, nullptr);
  EXPECT_EQ(sound.hDecoder, nullptr);

  log_.clear();
  sound.nKind = 7;
  sound.hFile = &notAHandle;
  sound.hDecoder = &notAHandle;
  EXPECT_EQ(sound.CloseFile(), 1);
  EXPECT_EQ(sound.CloseDecoder(), 1);
  EXPECT_EQ(log_.text(), "") << "an unknown kind returns 1 without a line";
  EXPECT_EQ(sound.hFile, nullptr);

  // nKind decides how hFile is closed, so it has to match the way the file was opened, here as a
  // stream from tmpfile.
  sound.nKind = kSoundKindXa;
  sound.hFile = std::tmpfile();
  EXPECT_EQ(sound.CloseFile(), 0) << "kind 2 closes a C stream";
  EXPECT_EQ(sound.hFile, nullptr);
}

}  // namespace
