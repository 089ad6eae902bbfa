// Sounds loaded ahead: a load with prefetching leaves the slots, buffers and log of a load
// without it, and a load made ahead is taken only for a file that stayed as it was.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "sound/decode_ahead.h"
#include "sound/decoded_sound_cache.h"
#include "sound/sound_prefetch.h"
#include "tests/sound/sound_fixture.h"
#include "tests/sound/xa_fixture.h"
#include "tests/support/sndfile_reference.h"

namespace {

// What a loaded slot shows to the rest of the system.
std::string Describe(const CDSBuffer& sound, int result, const std::string& buffer) {
  const WAVEFORMATEX& f = sound.wfxPcm;
  return std::to_string(result) + " " + sound.szFileName + " kind " + std::to_string(sound.nKind) + " fmt " +
         std::to_string(f.nChannels) + "/" + std::to_string(f.nSamplesPerSec) + "/" + std::to_string(f.wBitsPerSample) +
         " src " + std::to_string(sound.nSrcBytes) + " pcm " + std::to_string(sound.nPcmBytes) + " buffer " +
         std::to_string(sound.nBufferBytes) + (sound.hDecoder != nullptr ? " decoder" : "") +
         (sound.pDSB != nullptr ? " bytes " + std::to_string(std::hash<std::string>()(buffer)) : "");
}

class SoundPrefetchTest : public SoundTest {
 protected:
  // Every file kind a chart names: valid ones of each loader, broken ones and missing ones.
  std::vector<std::string> MixedFiles() {
    const std::filesystem::path ogg = dir_.path() / "tone.ogg", adpcm = dir_.path() / "adpcm.wav";
    EXPECT_TRUE(WriteWithSndfile(ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 0.4));
    EXPECT_TRUE(WriteWithSndfile(adpcm, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 22050, 0.3));
    const std::string oggBytes = ReadFileBytes(ogg);
    std::string badXa = XaTone(1000, 1, 44100);
    badXa[16] = 9;  // an unknown coding
    WriteWithSndfile(dir_.path() / "kick.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 0.2);
    return {File("pcm.wav", PcmWave(2, 44100, 16, ConstantPcm16(3000, 77))),
            (dir_.path() / "missing.wav").string(),
            ogg.string(),
            File("tone.xa", XaTone(8000, 2, 44100)),
            adpcm.string(),
            File("text.wav", std::string(300, 't')),
            File("bad.xa", badXa),
            File("cut.ogg", oggBytes.substr(0, oggBytes.size() / 3)),
            File("cut.wav", PcmWave(1, 22050, 8, std::string(4000, 'x')).substr(0, 2000)),
            (dir_.path() / "kick.wav").string(),  // only kick.ogg exists
            File("pcm8.wav", PcmWave(1, 11025, 8, std::string(5000, 'y')))};
  }

  // Files written a moment ago are left to the loading thread (decode_ahead.h); once settled,
  // the workers' loads are taken.
  static void SettleFiles() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

  // Each file loaded into a sound of its own; the slots as Describe shows them, then the log.
  std::string LoadAll(const std::vector<std::string>& files, bool prefetching, DecodedSoundCache* cache = nullptr) {
    log_.clear();
    if (prefetching) SettleFiles();
    SoundPrefetch prefetch(cache);
    if (prefetching) {
      for (std::size_t i = 0; i < files.size(); ++i) prefetch.Add(static_cast<int>(i), files[i].c_str());
      prefetch.Start();
    }
    std::string slots;
    for (std::size_t i = 0; i < files.size(); ++i) {
      CDSBuffer& sound = Sound(files[i]);
      const int result = prefetching ? prefetch.Load(sound, static_cast<int>(i)) : sound.Load();
      slots += Describe(sound, result, sound.pDSB != nullptr ? BufferBytes(sound) : "") + "\n";
    }
    return slots + log_.text();
  }
};

TEST_F(SoundPrefetchTest, PrefetchedLoadGivesTheSequentialSlotsBuffersAndLog) {
  const std::vector<std::string> files = MixedFiles();
  const std::string sequential = LoadAll(files, false);
  for (int round = 0; round < 3; ++round) EXPECT_EQ(LoadAll(files, true), sequential) << "round " << round;
}

// A file named by several ids (by other names too: case, a missing extension's fallback) is
// decoded once and its bytes shared, with the slots and log of loads of their own, whether
// decoded ahead or not; failed files are tried again by each id.
TEST_F(SoundPrefetchTest, FileNamedBySeveralIdsIsDecodedOnce) {
  const std::vector<std::string> mixed = MixedFiles();
  std::vector<std::string> files;
  for (int copy = 0; copy < 3; ++copy) files.insert(files.end(), mixed.begin(), mixed.end());
  files.push_back((dir_.path() / "TONE.OGG").string());
  const std::string sequential = LoadAll(files, false);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    sounds_.clear();
    DecodedSoundCache cache;
    cache.SetOutputFormat(PcmFormat(44100, 2, 16));
    EXPECT_EQ(LoadAll(files, true, &cache), sequential);
    int loaded = 0;
    for (const auto& sound : sounds_) loaded += sound->pDSB != nullptr ? 1 : 0;
    EXPECT_EQ(cache.Size(), 7u) << "the files that loaded, once each";
    EXPECT_EQ(DSoundLiveBufferCount(), loaded + 7) << "a buffer per slot and one per entry";
    LPVOID block = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(sounds_.back()->pDSB->Lock(0, 0, &block, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER),
              DSERR_INVALIDCALL)
        << "TONE.OGG shares the bytes of tone.ogg";
    sounds_.clear();
    cache.Clear();
    EXPECT_EQ(DSoundLiveBufferCount(), 0);
  }
}

// A reload keeps the entries of the files it names again, unless they changed, and releases
// the others before it decodes anything. A file rewritten to the same size with its old time
// shows which: it keeps the bytes decoded first.
TEST_F(SoundPrefetchTest, ReloadKeepsTheSoundsOfUnchangedFilesOnly) {
  const std::string kept = File("kept.wav", PcmWave(1, 22050, 16, ConstantPcm16(400, 11)));
  const std::string gone = File("gone.wav", PcmWave(1, 22050, 16, ConstantPcm16(400, 22)));
  const std::string touched = File("touched.wav", PcmWave(1, 22050, 16, ConstantPcm16(400, 33)));
  DecodedSoundCache cache;
  cache.SetOutputFormat(PcmFormat(44100, 2, 16));
  LoadAll({kept, gone, touched}, true, &cache);
  ASSERT_EQ(cache.Size(), 3u);
  const std::string keptBytes = BufferBytes(*sounds_[0]);
  sounds_.clear();  // the chart's release of its sounds
  EXPECT_EQ(DSoundLiveBufferCount(), 3) << "the entries outlive the slots";

  const auto keptTime = std::filesystem::last_write_time(kept);
  File("kept.wav", PcmWave(1, 22050, 16, ConstantPcm16(400, 44)));
  std::filesystem::last_write_time(kept, keptTime);
  File("touched.wav", PcmWave(1, 22050, 16, ConstantPcm16(400, 55)));
  std::filesystem::last_write_time(touched, keptTime + std::chrono::seconds(5));

  SoundPrefetch prefetch(&cache);
  prefetch.Add(0, kept.c_str());
  prefetch.Add(1, touched.c_str());
  prefetch.Start();
  EXPECT_EQ(cache.Size(), 1u) << "gone.wav and the old touched.wav released first";
  CDSBuffer& first = Sound(kept);
  CDSBuffer& second = Sound(touched);
  ASSERT_EQ(prefetch.Load(first, 0), 0);
  ASSERT_EQ(prefetch.Load(second, 1), 0);
  EXPECT_EQ(BufferBytes(first), keptBytes) << "taken from the cache, not decoded again";
  EXPECT_EQ(BufferBytes(second).substr(0, 4), ConstantPcm16(1, 55)) << "decoded anew";
  EXPECT_EQ(cache.Size(), 2u);
}

// Past the chart's budget a file is refused with one line, however many ids name it; a file
// shared by several ids counts once, and a smaller file that still fits loads.
TEST_F(SoundPrefetchTest, FilesPastTheSoundBudgetAreRefusedWithOneLineEach) {
  setenv("VELMORA_SOUND_BUDGET_MB", "1", 1);
  const std::string a = File("a.wav", PcmWave(1, 44100, 16, ConstantPcm16(150000, 1)));  // 600,000 bytes
  const std::string b = File("b.wav", PcmWave(1, 44100, 16, ConstantPcm16(150000, 2)));
  const std::string c = File("c.wav", PcmWave(1, 44100, 16, ConstantPcm16(25000, 3)));
  const std::string d = File("d.wav", PcmWave(1, 44100, 16, ConstantPcm16(100000, 4)));
  DecodedSoundCache cache;
  cache.SetOutputFormat(PcmFormat(44100, 2, 16));
  const std::string slots = LoadAll({a, b, a, b, c, d}, true, &cache);
  unsetenv("VELMORA_SOUND_BUDGET_MB");
  std::vector<bool> loaded;
  for (const auto& sound : sounds_) loaded.push_back(sound->pDSB != nullptr);
  EXPECT_EQ(loaded, (std::vector<bool>{true, false, true, false, true, false})) << slots;
  const std::string refused = "refused: the chart's sounds would take more than 1 MiB (VELMORA_SOUND_BUDGET_MB)\n";
  EXPECT_EQ(log_.text(), "CDSBuffer::Load " + b + " " + refused + "CDSBuffer::Load " + d + " " + refused);
  EXPECT_EQ(cache.Size(), 2u) << "only what was kept is kept for a reload";
  EXPECT_EQ(sounds_[3]->nKind, kSoundKindNone) << "a refused file is not decoded again for the next id";
}

// Slots that are skipped or asked for out of the added ones still load as they would alone.
TEST_F(SoundPrefetchTest, SlotsNotAddedOrSkippedLoadAsAlone) {
  const std::vector<std::string> files = MixedFiles();
  const std::string sequential = LoadAll(files, false);
  log_.clear();
  SoundPrefetch prefetch;
  for (std::size_t i = 0; i < files.size(); i += 2) prefetch.Add(static_cast<int>(i), files[i].c_str());
  prefetch.Start();
  std::string slots;
  for (std::size_t i = 1; i < files.size(); ++i) {
    CDSBuffer& sound = Sound(files[i]);
    const int result = prefetch.Load(sound, static_cast<int>(i));
    slots += Describe(sound, result, sound.pDSB != nullptr ? BufferBytes(sound) : "") + "\n";
  }
  EXPECT_EQ(slots, sequential.substr(sequential.find('\n') + 1, slots.size()));
}

// Loads made by hand as a worker makes them: one is kept only for a file that loaded and was
// settled before and unchanged after; the slot that adopts it takes its bytes as they are and
// shows what a load of its own shows, log included.
TEST_F(SoundPrefetchTest, LoadMadeAheadIsKeptOnlyForASettledFileThatLoaded) {
  const std::filesystem::path ogg = dir_.path() / "a.ogg", adpcm = dir_.path() / "a.wav";
  ASSERT_TRUE(WriteWithSndfile(ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, 0.3));
  ASSERT_TRUE(WriteWithSndfile(adpcm, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 22050, 0.3));
  const std::string kept[] = {adpcm.string(), File("a.xa", XaTone(6000, 1, 22050)), ogg.string(),
                              File("mono.wav", PcmWave(1, 44100, 16, ConstantPcm16(3000, 9))),
                              File("stereo.wav", PcmWave(2, 44100, 16, ConstantPcm16(3000, 8))),
                              (dir_.path() / "a.flac").string()};  // only a.ogg is there
  const std::string failing = File("text.wav", std::string(300, 't'));
  SettleFiles();
  for (const std::string& file : kept) {
    SCOPED_TRACE(file);
    DecodedAhead ahead;
    LoadAhead(file, ahead);
    ASSERT_TRUE(ahead.bLoaded);
    ASSERT_NE(ahead.block, nullptr);
    ahead.block[0] ^= 0x5A;  // shows that the block is taken as it is
    log_.clear();
    CDSBuffer& alone = Sound(file);
    const int aloneResult = alone.Load();
    std::string expected = Describe(alone, aloneResult, BufferBytes(alone)) + log_.text();
    log_.clear();
    CDSBuffer& adopting = Sound(file);
    const int result = AdoptLoadedAhead(adopting, ahead);
    std::string bytes = BufferBytes(adopting);
    bytes[0] ^= 0x5A;
    EXPECT_EQ(Describe(adopting, result, bytes) + log_.text(), expected);
  }
  for (const std::string& file : {failing, File("fresh.wav", PcmWave(1, 44100, 16, ConstantPcm16(300, 1)))}) {
    SCOPED_TRACE(file);
    DecodedAhead ahead;
    LoadAhead(file, ahead);
    EXPECT_FALSE(ahead.bLoaded);
    EXPECT_EQ(ahead.block, nullptr);
  }
}

}  // namespace
