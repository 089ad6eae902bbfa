// CDSBuffer::LoadXA with the real decoder: whole files into buffers, quiet refusals of other
// files, every failure's log line, and headers that claim more than the file holds.
#include "tests/sound/sound_fixture.h"
#include "tests/sound/xa_fixture.h"

namespace {

using XaLoader = SoundTest;

// The half second is 44,100 bytes of PCM, well past 150 ms in this format (13,230 bytes), so the
// buffer must be exactly as long as the sound, with no silence after it.
TEST_F(XaLoader, DecodesTheWholeBodyIntoTheBuffer) {
  const std::string file = XaTone(11025, 2, 22050);  // half a second
  CDSBuffer& sound = Sound(File("tone.xa", file));
  ASSERT_EQ(sound.LoadXA(), 0) << log_.text();
  // The expected bytes come from decoding the same image directly, not from the tone's samples,
  // because the encoding is lossy and does not give those back exactly.
  const std::string pcm = XaDecoded(file);
  EXPECT_EQ(sound.nPcmBytes, 11025u * 4);
  EXPECT_EQ(sound.nBufferBytes, 11025u * 4);
  EXPECT_EQ(BufferBytes(sound), pcm);
  EXPECT_EQ(sound.wfxPcm.nSamplesPerSec, 22050u);
  EXPECT_EQ(sound.nKind, kSoundKindXa);
  EXPECT_EQ(sound.hFile, nullptr);
  EXPECT_EQ(sound.hDecoder, nullptr);
  EXPECT_EQ(sound.pData, nullptr);
  EXPECT_EQ(log_.text(), "");
}

TEST_F(XaLoader, RefusesOtherFilesWithoutALine) {
  // The second file is 14 bytes long, so it ends before the header's coding field at offset 16.
  const std::string cases[] = {
      (dir_.path() / "missing.xa").string(),
      File("short.xa", "KWD1 but short"),
      File("sound.wav", PcmWave(2, 44100, 16, ConstantPcm16(100, 1))),
  };
  for (const std::string& name : cases) {
    CDSBuffer& sound = Sound(name);
    EXPECT_EQ(sound.LoadXA(), 1) << name;
    EXPECT_EQ(sound.hFile, nullptr) << name;
    EXPECT_EQ(sound.nKind, kSoundKindNone) << name;
  }
  // LoadXA returns 1 here just as it does for logged failures, so only the empty log sets a
  // refusal apart.
  EXPECT_EQ(log_.text(), "");
}

TEST_F(XaLoader, EveryFailureWritesItsLine) {
  const std::string good = XaTone(2000, 1, 44100);
  std::string badGroup = good;
  badGroup[kXaFileHeaderBytes + 4] = '\xFF';  // shift 15 and the reserved bits: not decodable
  const std::uint32_t frames = 100000000;     // 100 million frames, in a file of a few hundred bytes
  std::string claimsMore = WithHeaderField(good, 8, frames);
  // The body size is made to match the claimed frames, at 224 mono frames to a 128-byte group:
  // 446,429 groups, 57,142,912 bytes. The header then agrees with itself, and only the file's real
  // length contradicts it.
  claimsMore = WithHeaderField(claimsMore, 4, 128 * ((frames + 223) / 224));
  // Where times is 0 no call is made to fail: the fault is in the file and the value of failing is
  // unused. The buffer flag tells whether pDSB stays set, which it does once creation has
  // succeeded, even if a later step fails.
  const struct Case {
    const char* what;
    std::string file;
    DSoundCall failing;
    int times;
    const char* log;
    bool buffer;
  } cases[] = {
      {"an unknown coding", WithHeaderField(good, 16, 9), DSoundCall::kLock, 0,
       "CDSBuffer::LoadXA DecodeOpenError\n", false},
      {"a PCM size past 32 bits", WithHeaderField(good, 8, 0xFFFFFFFF), DSoundCall::kLock, 0,
       "CDSBuffer::LoadXA DecodeOpenError\n", false},
      {"a body the file does not hold", claimsMore, DSoundCall::kLock, 0, "CDSBuffer::LoadXA DecodeSizeError\n",
       false},
      {"a body cut short", good.substr(0, good.size() - 128), DSoundCall::kLock, 0,
       "CDSBuffer::LoadXA DecodeSizeError\n", false},
      {"both creations refused", good, DSoundCall::kCreateSoundBuffer, 2,
       "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::CreateDSB 1stCreateFailed\n"
       "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::CreateDSB CreateDSBError\nCDSBuffer::LoadXA DSBCreateError\n",
       false},
      {"lock refused", good, DSoundCall::kLock, 1, "CDSBuffer::LoadXA LockError\n", true},
      {"a sound group that does not decode", badGroup, DSoundCall::kLock, 0, "CDSBuffer::LoadXA Convert\n", true},
      {"unlock refused", good, DSoundCall::kUnlock, 1, "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::LoadXA UnlockError\n",
       true},
  };
  for (const Case& c : cases) {
    log_.clear();
    // A failure armed for one case but not used up would otherwise hit the next one.
    DSoundClearFailures();
    if (c.times > 0) DSoundFailNext(c.failing, DSERR_OUTOFMEMORY, c.times);
    CDSBuffer& sound = Sound(File("bad.xa", c.file));
    EXPECT_EQ(sound.LoadXA(), 1) << c.what;
    EXPECT_EQ(log_.text(), c.log) << c.what;
    EXPECT_EQ(sound.pDSB != nullptr, c.buffer) << c.what;
    EXPECT_EQ(sound.hFile, nullptr) << c.what << ": the stream is closed on every failure";
    EXPECT_EQ(sound.pData, nullptr) << c.what;
  }
}

}  // namespace
