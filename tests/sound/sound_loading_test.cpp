// CDSBuffer::Load: the loader chosen by content, the compressed formats beyond WAV and XA, the
// lines a file refused by every loader leaves, and the fallback to other extensions.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "tests/sound/sound_fixture.h"
#include "tests/sound/xa_fixture.h"
#include "tests/support/sndfile_reference.h"

namespace {

using SoundLoading = SoundTest;

TEST_F(SoundLoading, ChoosesTheLoaderByContentNotByName) {
  const std::string ogg = ReadFileBytes(Sox(dir_.path(), "tone.ogg", "-n -r 44100 -c 2 {} synth 0.2 sine 440"));
  const struct Case {
    const char* name;
    std::string bytes;
    std::int32_t kind;
    const char* log;
  } cases[] = {
      {"xa-named.wav", XaTone(4410, 1, 22050), kSoundKindXa, ""},
      {"wav-named.xa", PcmWave(2, 44100, 16, ConstantPcm16(100, 5)), kSoundKindWav, ""},
      {"ogg-named.wav", ogg, kSoundKindOther, ""},  // the WAV loader's refusal is moot
  };
  for (const Case& c : cases) {
    // The capture gathers lines across cases, so it is emptied first; the comparison below then
    // sees this file's lines alone.
    log_.clear();
    CDSBuffer& sound = Sound(File(c.name, c.bytes));
    EXPECT_EQ(sound.Load(), 0) << c.name << ": " << log_.text();
    EXPECT_EQ(sound.nKind, c.kind) << c.name;
    // The Ogg case passes only if the WAV loader's refusal is dropped once a later loader
    // succeeds; such lines stay in the log when no loader takes the file.
    EXPECT_EQ(log_.text(), c.log) << c.name;
  }
}

TEST_F(SoundLoading, DecodesOggFlacOpusAndMp3Files) {
  const std::filesystem::path files[] = {
      Sox(dir_.path(), "vorbis.ogg", "-n -r 44100 -c 2 {} synth 0.3 sine 440 sine 660"),
      Sox(dir_.path(), "lossless.flac", "-n -r 22050 -c 1 -b 16 {} synth 0.3 sine 440"),
      dir_.path() / "speech.opus",
      dir_.path() / "stream.mp3",
  };
  // The array only names these two files, and they are written here by index, so its order
  // matters; the two Sox files are already written while the array is built. Opus has no 44,100 Hz
  // mode, hence 48,000.
  ASSERT_TRUE(WriteWithSndfile(files[2], SF_FORMAT_OGG | SF_FORMAT_OPUS, 2, 48000, 0.3));
  ASSERT_TRUE(WriteWithSndfile(files[3], SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 0.3));
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    ReferencePcm reference;
    ASSERT_TRUE(ReadReferencePcm(file, reference));
    const std::string expected = reference.Bytes(16);
    CDSBuffer& sound = Sound(file.string());
    ASSERT_EQ(sound.Load(), 0) << log_.text();
    EXPECT_EQ(sound.nKind, kSoundKindOther);
    EXPECT_EQ(sound.wfxPcm.nChannels, reference.channels);
    EXPECT_EQ(sound.wfxPcm.nSamplesPerSec, static_cast<DWORD>(reference.rate));
    EXPECT_EQ(sound.nPcmBytes, expected.size());
    const std::string buffer = BufferBytes(sound);
    // The buffer may be longer than the decoded samples: they must match its beginning, and
    // whatever follows must be zero, which is silence in 16-bit PCM. With nothing after them, the
    // search below starts at the end and gives npos, which passes too.
    EXPECT_TRUE(buffer.compare(0, expected.size(), expected) == 0);
    EXPECT_EQ(buffer.find_first_not_of('\0', expected.size()), std::string::npos);
    // These three are null again after a successful load, so the slot holds on to neither the open
    // file nor the decoder.
    EXPECT_EQ(sound.hFile, nullptr);
    EXPECT_EQ(sound.hDecoder, nullptr);
    EXPECT_EQ(sound.pData, nullptr);
  }
}

TEST_F(SoundLoading, FilesEveryLoaderRefusesLeaveTheirLines) {
  std::string badXa = XaTone(1000, 1, 44100);
  badXa[16] = 9;  // an unknown coding
  const std::string missing = (dir_.path() / "missing.wav").string();
  const struct Case {
    const char* what;
    std::string name;
    std::string log;
  } cases[] = {
      {"missing", missing, "CDSBuffer::LoadWav " + missing + " Open Error\n"},
      {"neither sound nor XA", File("text.wav", std::string(100, 't')),
       "CDSBuffer::LoadWav WAVE not found\nCDSBuffer::LoadOtherFormat DecodeOpenError\n"},
      {"XA that does not decode", File("bad.xa", badXa),
       "CDSBuffer::LoadXA DecodeOpenError\nCDSBuffer::LoadWav WAVE not found\n"
       "CDSBuffer::LoadOtherFormat DecodeOpenError\n"},
      {"a WAV shorter than an XA header", File("short.wav", Riff("WAVE", "fmt " + Le32(16) + "abcd")),
       "CDSBuffer::LoadWav fmt read Error\nCDSBuffer::LoadOtherFormat DecodeOpenError\n"},
  };
  for (const Case& c : cases) {
    log_.clear();
    CDSBuffer& sound = Sound(c.name);
    EXPECT_EQ(sound.Load(), 1) << c.what;
    // The lines show the order of the tries: LoadXA, which reports only for bad.xa, then LoadWav,
    // then LoadOtherFormat. A file that cannot be opened ends with the one Open Error line. In
    // short.wav the fmt chunk declares 16 bytes but holds 4, so the load fails at reading it.
    EXPECT_EQ(log_.text(), c.log) << c.what;
    EXPECT_EQ(sound.pDSB, nullptr) << c.what;
    EXPECT_EQ(sound.Play(), 1) << c.what << ": a sound without a buffer does not play";
  }
}

// Load on a thread of its own, so that a load that never returns ends the test program with a
// message rather than stopping the suite.
int LoadWithin(CDSBuffer& sound, std::chrono::seconds limit) {
  // A promise and a detached thread are used rather than std::async, whose future waits in its
  // destructor and would hang together with the load.
  std::promise<int> done;
  std::future<int> result = done.get_future();
  std::thread([&sound, &done] { done.set_value(sound.Load()); }).detach();
  if (result.wait_for(limit) != std::future_status::ready) {
    // The thread still refers to sound and done at this point, so returning would leave it using
    // dead objects; ending the process rules that out.
    std::fprintf(stderr, "the load of %s did not return\n", sound.szFileName);
    std::abort();
  }
  return result.get();
}

// What a pack can carry to stop the load for ever: a RIFF file whose LIST chunk makes
// libsndfile's WAV parser go back and forth (it is never shown the file), a FIFO, which would
// block the open, a device and a folder. Each ends in its failure lines at once.
TEST_F(SoundLoading, FilesThatCouldHangTheLoadFailAtOnce) {
  const std::string fifo = (dir_.path() / "fifo.wav").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (dir_.path() / "folder.wav").string();
  std::filesystem::create_directory(folder);
  // The entry abcd inside the list declares the size 0xFFFFFFF8, which is -8 as a signed 32-bit
  // number, so a parser that adds it to its position moves backwards.
  const std::string loopingList =
      Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 22050, 16)) +
                       Chunk("LIST", "INFOabcd" + Le32(0xFFFFFFF8) + std::string(24, '\0'), 28));
  const struct Case {
    std::string name;
    std::string log;
  } cases[] = {
      {File("list.wav", loopingList), "CDSBuffer::LoadWav data DecError\nCDSBuffer::LoadOtherFormat DecodeOpenError\n"},
      {fifo, "CDSBuffer::LoadWav " + fifo + " Open Error\n"},
      {"/dev/zero", "CDSBuffer::LoadWav /dev/zero Open Error\n"},
      {folder, "CDSBuffer::LoadWav " + folder + " Open Error\n"},
  };
  for (const Case& c : cases) {
    log_.clear();
    CDSBuffer& sound = Sound(c.name);
    EXPECT_EQ(LoadWithin(sound, std::chrono::seconds(20)), 1) << c.name;
    // Only list.wav gets past the open, so it alone has a line from LoadOtherFormat; the FIFO, the
    // device and the folder are given up at the open, before another loader reports.
    EXPECT_EQ(log_.text(), c.log) << c.name;
  }
}

TEST_F(SoundLoading, AWavThatFailsPartWayKeepsItsBuffer) {
  CDSBuffer& sound = Sound(File("a.wav", PcmWave(2, 44100, 16, ConstantPcm16(100, 5))));
  // Unlock comes after the buffer has been created and locked, so failing it breaks the load at a
  // point where pDSB is already set.
  DSoundFailNext(DSoundCall::kUnlock, DSERR_INVALIDCALL);
  EXPECT_EQ(sound.Load(), 1);
  EXPECT_EQ(log_.text(), "CDSBuffer::LoadWav UnlockError\n") << "no other loader runs over it";
  EXPECT_NE(sound.pDSB, nullptr);
  // Load returned 1 and yet the sound starts: what Play needs is the buffer, not a load that
  // succeeded.
  EXPECT_EQ(sound.Play(), 0);
}

TEST_F(SoundLoading, OtherFormatFailuresWriteTheirLines) {
  const std::string ogg = File("tone.ogg", ReadFileBytes(Sox(dir_.path(), "t.ogg", "-n -r 44100 -c 1 {} synth 0.2 sine 440")));
  const struct Case {
    DSoundCall call;
    int times;
    const char* log;
    bool buffer;
  } cases[] = {
      {DSoundCall::kCreateSoundBuffer, 2,
       "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::CreateDSB 1stCreateFailed\n"
       "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::CreateDSB CreateDSBError\nCDSBuffer::LoadOtherFormat DSBCreateError\n",
       false},
      {DSoundCall::kLock, 1, "CDSBuffer::LoadOtherFormat LockError\n", true},
      {DSoundCall::kUnlock, 1, "HRESULT->DSERR_OUTOFMEMORY\nCDSBuffer::LoadOtherFormat UnlockError\n", true},
  };
  for (const Case& c : cases) {
    log_.clear();
    // CreateDSB tries a second time when the first creation fails, so that case needs two failures
    // in a row, and each leaves its own HRESULT line.
    DSoundFailNext(c.call, DSERR_OUTOFMEMORY, c.times);
    CDSBuffer& sound = Sound(ogg);
    // The loader is called directly rather than through Load, so the log holds no refusal from the
    // WAV loader, which would otherwise see this Ogg file first.
    EXPECT_EQ(sound.LoadOtherFormat(), 1);
    EXPECT_EQ(log_.text(), c.log);
    EXPECT_EQ(sound.pDSB != nullptr, c.buffer);
    // The file and the decoded data have to be let go on each of these failing paths, whether or
    // not a buffer remains.
    EXPECT_EQ(sound.hFile, nullptr);
    EXPECT_EQ(sound.pData, nullptr);
  }
}

TEST_F(SoundLoading, AMissingFileIsLookedForUnderOtherExtensions) {
  const std::string ogg = ReadFileBytes(Sox(dir_.path(), "src.ogg", "-n -r 44100 -c 1 {} synth 0.1 sine 440"));
  const std::string flac = ReadFileBytes(Sox(dir_.path(), "src.flac", "-n -r 44100 -c 1 {} synth 0.1 sine 440"));
  const std::string wav = PcmWave(1, 44100, 16, std::string(200, '\1'));
  dir_.Write("Sound/KICK.OGG", ogg);
  dir_.Write("snare.flac", flac);
  dir_.Write("snare.ogg", ogg);
  dir_.Write("hat.mp3.wav", wav);
  dir_.Write("ride.wav", wav);
  dir_.Write("ride.ogg", ogg);
  dir_.Write("my.dir/tom.flac", flac);
  const std::string root = dir_.path().string();
  const struct Case {
    const char* named;
    const char* loads;
    std::int32_t kind;
  } cases[] = {
      {"\\sound\\kick.wav", "\\sound\\kick.ogg", kSoundKindOther},
      {"/snare.wav", "/snare.ogg", kSoundKindOther},  // .ogg comes before .flac
      {"/hat.mp3.xa", "/hat.mp3.wav", kSoundKindWav},
      {"/ride.wav", "/ride.wav", kSoundKindWav},  // a file that exists is never swapped
      {"/my.dir/tom", "/my.dir/tom.flac", kSoundKindOther},
  };
  for (const Case& c : cases) {
    // The name asked for can differ from the disk in case and separators: \sound\kick.wav has to
    // reach Sound/KICK.OGG. Only the last extension is exchanged, so hat.mp3.xa becomes
    // hat.mp3.wav. The dot in my.dir belongs to the folder, so tom counts as having no extension
    // and gets .flac added.
    CDSBuffer& sound = Sound(root + c.named);
    EXPECT_EQ(sound.Load(), 0) << c.named << ": " << log_.text();
    // The slot takes over the name that was found, spelled as it was asked for and not as on disk:
    // it ends in \sound\kick.ogg, not Sound/KICK.OGG.
    EXPECT_EQ(std::string(sound.szFileName), root + c.loads) << c.named;
    EXPECT_EQ(sound.nKind, c.kind) << c.named;
  }
}

}  // namespace
