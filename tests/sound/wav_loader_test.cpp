// CDSBuffer::LoadWav: whole files into buffers, every failure's log line, and malformed files.
#include "platform/msacm32/msacm32.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/sndfile_reference.h"

namespace {

using WavLoader = SoundTest;

TEST_F(WavLoader, LoadsEncodingsWholeWithSilenceAfterTheSound) {
  const struct Case {
    const char* sox;
    int bits;
    // Silence depends on the sample size: 8-bit PCM is unsigned with its midpoint at 0x80, while
    // 16-bit PCM is signed with silence at 0. Zeros after an 8-bit sound would be a jump to the
    // lowest level.
    char silence;
  } cases[] = {
      {"-n -r 22050 -c 1 -b 8 {} synth 0.05 sine 440", 8, '\x80'},
      {"-n -r 44100 -c 2 -e ima-adpcm {} synth 0.3 sine 440 sine 660", 16, 0},
      {"-n -r 48000 -c 2 -b 32 -e floating-point {} synth 0.1 sine 440", 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sox);
    const std::filesystem::path path = Sox(dir_.path(), "sound.wav", c.sox);
    ReferencePcm reference;
    ASSERT_TRUE(ReadReferencePcm(path, reference));
    const std::string expected = reference.Bytes(c.bits);

    CDSBuffer& sound = Sound(path.string());
    ASSERT_EQ(sound.LoadWav(), 0) << log_.text();
    // 8-bit PCM keeps its 8 bits; ADPCM and 32-bit float are both converted to 16.
    EXPECT_EQ(sound.wfxPcm.wBitsPerSample, c.bits);
    EXPECT_EQ(sound.wfxPcm.nChannels, reference.channels);
    // The buffer is as long as the sound or 150 ms, whichever is more. The float file becomes
    // 192,000 bytes a second, so its 0.1 seconds take 19,200 bytes in a buffer of 28,800.
    EXPECT_EQ(sound.nBufferBytes, std::max<DWORD>(sound.nPcmBytes, sound.wfxPcm.nAvgBytesPerSec * 150 / 1000));
    const std::string buffer = BufferBytes(sound);
    // This has to stop the test, as the searches below start at expected.size() and would prove
    // nothing in a shorter buffer.
    ASSERT_GE(buffer.size(), expected.size());
    EXPECT_TRUE(buffer.compare(0, expected.size(), expected) == 0) << "the sound, from the buffer's start";
    EXPECT_EQ(buffer.find_first_not_of(c.silence, expected.size()), std::string::npos) << "then silence";

    EXPECT_EQ(sound.nKind, kSoundKindWav);
    EXPECT_EQ(sound.hFile, nullptr);
    EXPECT_EQ(sound.hDecoder, nullptr);
    EXPECT_EQ(sound.pData, nullptr);
    EXPECT_EQ(sound.pSrcFormat, nullptr);
    // Term logs a line for a handle it cannot close, so the empty log below confirms that the load
    // closed its own.
    sound.Term();
    EXPECT_EQ(log_.text(), "") << "nothing was left for Term to close";
  }
}

std::string Format(WORD tag, WORD channels, DWORD rate, WORD bits, WORD blockAlign) {
  // An 18-byte record: the 16 bytes of FormatBody and a cbSize of 0. The byte rate is derived from
  // rate and block align, so a case that sets either to 0 also gets a byte rate of 0.
  return Chunk("fmt ", FormatBody(tag, channels, rate, bits, blockAlign, rate * blockAlign) + Le16(0));
}

TEST_F(WavLoader, EveryFailureWritesItsLine) {
  const std::string pcm = PcmFormatBody(2, 44100, 16);
  const std::string fmt = Chunk("fmt ", pcm);
  const std::string data = Chunk("data", ConstantPcm16(441, 1000));
  const std::string wave = Riff("WAVE", fmt + data);
  const std::string fmt18 = Format(1, 2, 44100, 16, 4);  // a 16-byte one at the end of a file fails its read
  // The record declares 12 extra bytes, and the five fields after that add up to them: 2 + 4 + 2 +
  // 2 + 2. The format is accepted and a buffer is made, so the failure comes from the data, in the
  // conversion.
  const std::string mp3Record = FormatBody(WAVE_FORMAT_MPEGLAYER3, 2, 44100, 0, 1, 16000) + Le16(12) +
                                Le16(1) + Le32(2) + Le16(417) + Le16(1) + Le16(1393);
  const struct Case {
    const char* what;
    std::string file;
    DSoundCall failing;
    HRESULT result;
    // With 0 times nothing is queued and the call and result beside it are not used; the file
    // alone causes the failure. A lost buffer is restored and locked once more, so
    // DSERR_BUFFERLOST needs 2 refusals to fail, while DSERR_INVALIDCALL fails at the first.
    int times;
    // Chunks are searched forwards only. With data before the format, the search for the format
    // passes the data, and the search for data then starts behind it and finds none. A format
    // chunk declaring 4 GB likewise carries the search past the end of the file.
    const char* log;
    // The buffer is created after the format and the data chunk are accepted. Errors up to there
    // leave none; a failed lock, conversion or unlock leaves one.
    bool buffer;
  } cases[] = {
      {"first chunk header cut", "RIFF\x10", DSoundCall::kLock, 0, 0, "CDSBuffer::LoadWav RIFF DecError\n", false},
      {"RIFF of another form", Riff("AVI ", fmt + data), DSoundCall::kLock, 0, 0,
       "CDSBuffer::LoadWav WAVE not found\n", false},
      {"first chunk not RIFF", Chunk("LIST", "WAVE" + fmt + data), DSoundCall::kLock, 0, 0,
       "CDSBuffer::LoadWav WAVE not found\n", false},
      {"no format chunk", Riff("WAVE", data), DSoundCall::kLock, 0, 0, "CDSBuffer::LoadWav fmt DecError\n", false},
      {"format chunk cut by the end of the file", Riff("WAVE", "fmt " + Le32(16) + pcm.substr(0, 10)),
       DSoundCall::kLock, 0, 0, "CDSBuffer::LoadWav fmt read Error\n", false},
      {"data before the format", Riff("WAVE", data + fmt18), DSoundCall::kLock, 0, 0,
       "CDSBuffer::LoadWav data DecError\n", false},
      {"no data chunk", Riff("WAVE", fmt18), DSoundCall::kLock, 0, 0, "CDSBuffer::LoadWav data DecError\n", false},
      {"format chunk declaring 4 GB", Riff("WAVE", Chunk("fmt ", pcm, 0xFFFFFF00) + data), DSoundCall::kLock, 0, 0,
       "CDSBuffer::LoadWav data DecError\n", false},
      {"0 channels", Riff("WAVE", Format(1, 0, 44100, 16, 4) + data), DSoundCall::kLock, 0, 0,
       "CDSBuffer::LoadWav ACM SUGGEST ERROR\n", false},
      {"0 rate", Riff("WAVE", Format(1, 2, 0, 16, 4) + data), DSoundCall::kLock, 0, 0,
       "CDSBuffer::LoadWav ACM SUGGEST ERROR\n", false},
      {"0 block align", Riff("WAVE", Format(1, 2, 44100, 16, 0) + data), DSoundCall::kLock, 0, 0,
       "CDSBuffer::LoadWav ACM SUGGEST ERROR\n", false},
      {"unknown encoding", Riff("WAVE", Format(0x1234, 2, 44100, 16, 4) + data), DSoundCall::kLock, 0, 0,
       "CDSBuffer::LoadWav ACM SUGGEST ERROR\n", false},
      {"A-law of 0 bits per sample", Riff("WAVE", Format(WAVE_FORMAT_ALAW, 1, 8000, 0, 1) + data), DSoundCall::kLock,
       0, 0, "CDSBuffer::LoadWav ACM SUGGEST ERROR\n", false},
      {"mu-law of 0 bits per sample", Riff("WAVE", Format(WAVE_FORMAT_MULAW, 1, 8000, 0, 1) + data),
       DSoundCall::kLock, 0, 0, "CDSBuffer::LoadWav ACM SUGGEST ERROR\n", false},
      {"float of 0 bits per sample", Riff("WAVE", Format(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 0, 8) + data),
       DSoundCall::kLock, 0, 0, "CDSBuffer::LoadWav ACM SUGGEST ERROR\n", false},
      {"both creations refused", wave, DSoundCall::kCreateSoundBuffer, DSERR_OUTOFMEMORY, 2,
       "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::CreateDSB 1stCreateFailed\n"
       "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::CreateDSB CreateDSBError\nCDSBuffer::LoadWav DSBCreateError\n",
       false},
      {"lock refused", wave, DSoundCall::kLock, DSERR_INVALIDCALL, 1, "CDSBuffer::LoadWav LockError\n", true},
      {"lock refused after a restore", wave, DSoundCall::kLock, DSERR_BUFFERLOST, 2,
       "CDSBuffer::LoadWav LockError\n", true},
      {"MP3 data that does not decode", Riff("WAVE", Chunk("fmt ", mp3Record) + Chunk("data", std::string(2000, '\0'))),
       DSoundCall::kLock, 0, 0, "CDSBuffer::LoadWav ConvertError\n", true},
      {"unlock refused", wave, DSoundCall::kUnlock, DSERR_INVALIDCALL, 1, "CDSBuffer::LoadWav UnlockError\n", true},
  };
  for (const Case& c : cases) {
    log_.clear();
    // A refusal that one case did not use up would otherwise hit the next one.
    DSoundClearFailures();
    if (c.times > 0) DSoundFailNext(c.failing, c.result, c.times);
    // Each case overwrites the same file, which relies on the previous load having closed it.
    CDSBuffer& sound = Sound(File("bad.wav", c.file));
    EXPECT_EQ(sound.LoadWav(), 1) << c.what;
    EXPECT_EQ(log_.text(), c.log) << c.what;
    EXPECT_EQ(sound.pDSB != nullptr, c.buffer) << c.what;
    EXPECT_EQ(sound.hFile, nullptr) << c.what << ": the file is closed on every failure";
    EXPECT_EQ(sound.pData, nullptr) << c.what;
    EXPECT_EQ(sound.pSrcFormat, nullptr) << c.what;
  }

  log_.clear();
  // The missing file is handled apart from the table because its line contains the full path.
  const std::string missing = (dir_.path() / "missing.wav").string();
  CDSBuffer& sound = Sound(missing);
  EXPECT_EQ(sound.LoadWav(), 1);
  EXPECT_EQ(log_.text(), "CDSBuffer::LoadWav " + missing + " Open Error\n");
}

TEST_F(WavLoader, RecoversFromALostBufferAndARefusedFirstCreation) {
  const std::string wave = PcmWave(2, 44100, 16, ConstantPcm16(441, 1000));
  // One loss is repaired by a restore and a second lock, and leaves no trace in the log.
  DSoundFailNext(DSoundCall::kLock, DSERR_BUFFERLOST);
  CDSBuffer& restored = Sound(File("a.wav", wave));
  EXPECT_EQ(restored.LoadWav(), 0);
  EXPECT_EQ(log_.text(), "");

  // The load succeeds with the simpler buffer, but the lines about the first attempt remain.
  DSoundFailNext(DSoundCall::kCreateSoundBuffer, DSERR_CONTROLUNAVAIL);
  CDSBuffer& simpler = Sound(File("a.wav", wave));
  EXPECT_EQ(simpler.LoadWav(), 0);
  EXPECT_EQ(log_.text(), "HRESULT->DSERR_CONTROLUNAVAIL\nCDSBuffer::CreateDSB 1stCreateFailed\n");
}

TEST_F(WavLoader, MalformedSizesLoadWhatTheFileHolds) {
  const std::string samples = ConstantPcm16(10, 1234);  // 40 bytes
  const std::string fmt16 = Chunk("fmt ", PcmFormatBody(2, 44100, 16));
  const struct Case {
    const char* what;
    // Declared sizes are upper limits, not facts. The 3-byte junk chunk checks that the search
    // steps on by an even number of bytes, as RIFF requires; one byte off, it would miss the data
    // chunk. For PCM, the oversized cbSize has no effect.
    std::string file;
  } cases[] = {
      {"data declaring 4 GB", Riff("WAVE", fmt16 + Chunk("data", samples, 0xFFFFFFF0))},
      {"RIFF declaring more than the file", Riff("WAVE", fmt16 + Chunk("data", samples), 1 << 30)},
      {"a 16-byte format chunk, an odd chunk before the data",
       Riff("WAVE", fmt16 + Chunk("junk", "odd") + Chunk("data", samples))},
      {"an 18-byte format chunk with a cbSize past it",
       Riff("WAVE", Chunk("fmt ", PcmFormatBody(2, 44100, 16) + Le16(0xFFFF)) + Chunk("data", samples))},
  };
  for (const Case& c : cases) {
    log_.clear();
    // The files have to stay tiny for the declared gigabytes to be wrong: the first is 12 + 24 +
    // 48 = 84 bytes.
    ASSERT_LT(c.file.size(), 120u);
    CDSBuffer& sound = Sound(File("odd.wav", c.file));
    ASSERT_EQ(sound.LoadWav(), 0) << c.what << ": " << log_.text();
    // 40 bytes are counted even where the chunk declares 0xFFFFFFF0, so neither memory nor buffer
    // is sized by the declared number.
    EXPECT_EQ(sound.nSrcBytes, samples.size()) << c.what << ": no more than the file holds";
    EXPECT_EQ(sound.nBufferBytes, 26460u) << c.what;
    EXPECT_EQ(BufferBytes(sound).substr(0, samples.size()), samples) << c.what;
  }
}

// PCM already in the buffer's format goes in as it is, whole frames only: the bytes of a last,
// partial frame are silence like the rest of the buffer.
TEST_F(WavLoader, PcmDataCutInAFrameLoadsItsWholeFrames) {
  const struct Case {
    WORD channels;
    WORD bits;
    // The first case has 42 bytes in frames of 4, so 2 are left over; the second has 41 in frames
    // of 2, so 1 is. The leftover bytes differ from silence, so that a copied partial frame would
    // show.
    std::string data;
    std::size_t wholeBytes;
    char silence;
  } cases[] = {
      {2, 16, ConstantPcm16(10, 1234) + "\x11\x22", 40, 0},
      {2, 8, std::string(41, '\x10'), 40, '\x80'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels of " + std::to_string(c.bits) + " bits");
    CDSBuffer& sound = Sound(File("cut.wav", PcmWave(c.channels, 44100, c.bits, c.data)));
    ASSERT_EQ(sound.LoadWav(), 0) << log_.text();
    const std::string buffer = BufferBytes(sound);
    EXPECT_EQ(buffer.substr(0, c.wholeBytes), c.data.substr(0, c.wholeBytes));
    EXPECT_EQ(buffer.find_first_not_of(c.silence, c.wholeBytes), std::string::npos);
  }
}

// The record's extra bytes are those of its own chunk: the two bytes that a 16-byte chunk lends
// to cbSize, and a cbSize larger than the chunk, count for nothing. ADPCM reads its extra bytes.
TEST_F(WavLoader, AnAdpcmRecordEndsWithItsChunk) {
  // A mono block of 256 bytes holds a 4-byte header with one sample and 252 bytes of two samples
  // each: 1 + 504 = 505 samples.
  const std::string ima = FormatBody(WAVE_FORMAT_IMA_ADPCM, 1, 22050, 4, 256, 11100);
  const std::string block(256, '\0');
  const struct Case {
    const char* what;
    std::string file;
    int result;
    // The 20-byte chunk has room for cbSize and 2 extra bytes, the 505 samples per block. Cut down
    // to those 2 bytes the record is complete, and one block gives 1,010 bytes. The 16-byte chunk
    // lacks that number, so the load fails before nPcmBytes is set.
    DWORD pcmBytes;
  } cases[] = {
      {"a 16-byte chunk, then the data chunk's id", Riff("WAVE", Chunk("fmt ", ima) + Chunk("data", block)), 1, 0},
      {"a 20-byte chunk declaring 65535 extra bytes",
       Riff("WAVE", Chunk("fmt ", ima + Le16(0xFFFF) + Le16(505)) + Chunk("data", block)), 0, 505 * 2},
  };
  for (const Case& c : cases) {
    log_.clear();
    CDSBuffer& sound = Sound(File("adpcm.wav", c.file));
    EXPECT_EQ(sound.LoadWav(), c.result) << c.what << ": " << log_.text();
    EXPECT_EQ(sound.nPcmBytes, c.pcmBytes) << c.what;
  }
}

TEST_F(WavLoader, LoadingAgainReplacesTheBuffer) {
  CDSBuffer& sound = Sound(File("first.wav", PcmWave(2, 44100, 16, ConstantPcm16(10, 1))));
  ASSERT_EQ(sound.LoadWav(), 0);
  // The second file differs in channels, rate and sample size, so the old buffer could not be
  // reused: the load has to replace the format as well as the bytes.
  sound.SetFileName(File("second.wav", PcmWave(1, 22050, 8, std::string(100, '\x90'))).c_str());
  ASSERT_EQ(sound.LoadWav(), 0);
  EXPECT_EQ(DSoundLiveBufferCount(), 1) << "the first buffer was released";
  EXPECT_EQ(sound.wfxPcm.wBitsPerSample, 8);
  EXPECT_EQ(BufferBytes(sound).substr(0, 100), std::string(100, '\x90'));
}

}  // namespace
