// The whole-file sound decoder: the compressed formats charts ship, refused files, argument checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/msacm32/msacm32.h"
#include "platform/msacm32/sound_file_decoder.h"
#include "tests/support/riff.h"
#include "tests/support/sndfile_reference.h"
#include "tests/support/temp_dir.h"

namespace {

struct Decoded {
  MMRESULT result = 0;
  WAVEFORMATEX pcm = {};
  std::string samples;
};

// Takes one decoder through its whole life: open from memory, size, take, close. The checks are
// EXPECT, not ASSERT, since gtest's fatal checks need a function that returns void.
Decoded Decode(const std::string& file) {
  Decoded out;
  HSOUNDFILEDECODER decoder = nullptr;
  out.result = SoundFileDecodeOpen(&decoder, reinterpret_cast<const BYTE*>(file.data()),
                                   static_cast<DWORD>(file.size()), &out.pcm);
  if (out.result != 0) return out;
  DWORD bytes = 0;
  EXPECT_EQ(SoundFileDecodeSize(decoder, &bytes), 0u);
  BYTE* pcm = nullptr;
  DWORD taken = 0;
  EXPECT_EQ(SoundFileDecodeTakePcm(decoder, &pcm, &taken), 0u);
  EXPECT_EQ(taken, bytes) << "the size is exact";
  out.samples.assign(reinterpret_cast<const char*>(pcm), taken);
  // The taken buffer belongs to the caller and is released with free, so its bytes are copied into
  // samples first.
  std::free(pcm);
  // Taking the PCM empties the decoder but does not close it: the handle still answers here, with
  // a size of 0, and only the second close finds it invalid.
  EXPECT_EQ(SoundFileDecodeSize(decoder, &bytes), 0u);
  EXPECT_EQ(bytes, 0u) << "the PCM is handed over, not copied";
  EXPECT_EQ(SoundFileDecodeTakePcm(decoder, &pcm, &taken), ACMERR_NOTPOSSIBLE);
  EXPECT_EQ(SoundFileDecodeClose(decoder), 0u);
  EXPECT_EQ(SoundFileDecodeClose(decoder), MMSYSERR_INVALHANDLE);
  return out;
}

class SoundFileDecoder : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(SoundFileDecoder, DecodesTheCompressedFormatsChartsShip) {
  // Sox writes its two files while the array is filled; the last two entries are bare paths until
  // the WriteWithSndfile calls below.
  const std::filesystem::path files[] = {
      Sox(dir_.path(), "vorbis.ogg", "-n -r 44100 -c 2 {} synth 0.3 sine 440 sine 660"),
      Sox(dir_.path(), "mono.flac", "-n -r 48000 -c 1 -b 24 {} synth 0.3 sine 440"),
      dir_.path() / "opus.opus",
      dir_.path() / "stream.mp3",
  };
  ASSERT_TRUE(WriteWithSndfile(files[2], SF_FORMAT_OGG | SF_FORMAT_OPUS, 2, 48000, 0.3));
  ASSERT_TRUE(WriteWithSndfile(files[3], SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 22050, 0.3));
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    // Looks for an empty path, not an empty file.
    ASSERT_FALSE(file.empty());
    ReferencePcm reference;
    ASSERT_TRUE(ReadReferencePcm(file, reference));
    const Decoded decoded = Decode(ReadFileBytes(file));
    ASSERT_EQ(decoded.result, 0u);
    EXPECT_EQ(decoded.pcm.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(decoded.pcm.nChannels, reference.channels);
    EXPECT_EQ(decoded.pcm.nSamplesPerSec, static_cast<DWORD>(reference.rate));
    EXPECT_EQ(decoded.pcm.wBitsPerSample, 16);
    // Two bytes a sample: the mono MP3 at 22050 Hz gives 44100 bytes a second.
    EXPECT_EQ(decoded.pcm.nAvgBytesPerSec, static_cast<DWORD>(reference.rate * reference.channels * 2));
    // Compared with ==, so that a mismatch prints two sizes and not the whole PCM.
    EXPECT_TRUE(decoded.samples == reference.Bytes(16)) << decoded.samples.size() << " bytes against "
                                                        << reference.Bytes(16).size();
  }
}

TEST_F(SoundFileDecoder, RefusesWhatIsNotOneOfThoseSounds) {
  std::string noise(4000, '\0');
  std::uint32_t seed = 7;
  // The fixed seed gives the same noise on each run. The top byte is used because the low bits of
  // such a generator repeat after short periods.
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  // Both cut cases come from this one file, so a decoder that plays as much as it finds fails
  // here.
  const std::string ogg = ReadFileBytes(Sox(dir_.path(), "cut.ogg", "-n -r 44100 -c 1 {} synth 0.5 sine 440"));
  const struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"a WAV file", ReadFileBytes(Sox(dir_.path(), "plain.wav", "-n -r 44100 -c 1 {} synth 0.1 sine 440"))},
      {"three channels", ReadFileBytes(Sox(dir_.path(), "three.flac", "-n -r 44100 -c 3 {} synth 0.1 sine 440"))},
      {"random bytes", noise},
      {"nothing", ""},
      {"only the first Ogg page", ogg.substr(0, 60)},
      {"the first half of an Ogg file", ogg.substr(0, ogg.size() / 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.file).result, ACMERR_NOTPOSSIBLE) << c.what;
  }
}

// A null place for the handle or null data is a bad parameter; a null decoder is a bad handle.
TEST(SoundFileDecoderArguments, AreChecked) {
  HSOUNDFILEDECODER decoder = nullptr;
  WAVEFORMATEX pcm = {};
  const BYTE byte = 0;
  DWORD bytes = 0;
  EXPECT_EQ(SoundFileDecodeOpen(nullptr, &byte, 1, &pcm), MMSYSERR_INVALPARAM);
  EXPECT_EQ(SoundFileDecodeOpen(&decoder, nullptr, 1, &pcm), MMSYSERR_INVALPARAM);
  EXPECT_EQ(SoundFileDecodeSize(nullptr, &bytes), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(SoundFileDecodeClose(nullptr), MMSYSERR_INVALHANDLE);
}

}  // namespace
