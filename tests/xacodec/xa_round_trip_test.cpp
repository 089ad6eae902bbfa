// The encoder and the decoder together: what goes in comes back, at a known quality, with the
// header describing it exactly.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/xacodec/xa_test_support.h"
#include "xacodec/xa_encoder.h"

namespace {

std::vector<std::uint8_t> Encode(const std::vector<std::int16_t>& samples, int channels,
                                 std::uint32_t sampleRate) {
  std::vector<std::uint8_t> file;
  EXPECT_TRUE(XaEncode(samples.data(), samples.size() / channels, channels, sampleRate, &file));
  return file;
}

// Two seconds of the signal come back at about 45 dB. Searching only two of the four filters
// costs 6 dB, a fault in the layout or the prediction far more; the floor sits below the
// figure by less than that.
constexpr double kMusicSnrFloorDb = 42.0;
// Short sounds are mostly the first note's attack, which codes less well (37 to 49 dB here);
// the floor catches a sound whose tail or rate handling is broken.
constexpr double kShortSoundSnrFloorDb = 32.0;

TEST(XaRoundTrip, MusicLikeSignalKeepsItsQuality) {
  for (int channels : {1, 2}) {
    const std::vector<std::int16_t> original = MusicLikeSignal(2 * 44100, channels, 44100);
    const std::vector<std::int16_t> decoded = DecodeFile(Encode(original, channels, 44100));
    ASSERT_EQ(decoded.size(), original.size()) << channels << " channel(s)";
    const double snr = SnrDb(original, decoded);
    std::printf("XA round trip, music-like signal, %d channel(s), 44100 Hz: SNR %.1f dB\n", channels, snr);
    RecordProperty(channels == 1 ? "snr_db_mono" : "snr_db_stereo", std::to_string(snr));
    EXPECT_GE(snr, kMusicSnrFloorDb) << channels << " channel(s)";
  }
}

// A full-scale square wave drives the prediction past the 16-bit limits, where only the
// clamping keeps the reconstruction near the signal (24 dB here).
TEST(XaRoundTrip, FullScaleSquareWaveStaysNearTheSignal) {
  std::vector<std::int16_t> original(4410);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = (i / 50) % 2 ? 32767 : -32768;
  const std::vector<std::int16_t> decoded = DecodeFile(Encode(original, 1, 44100));
  ASSERT_EQ(decoded.size(), original.size());
  const double snr = SnrDb(original, decoded);
  std::printf("XA round trip, full-scale square wave: SNR %.1f dB\n", snr);
  EXPECT_GE(snr, 20.0);
}

struct LayoutCase {
  int channels;
  std::uint32_t sampleRate;
  std::size_t frames;  // around the 224 samples of a sound group, over both channels
};

TEST(XaRoundTrip, HeaderAndLengthFollowEveryLayout) {
  const LayoutCase cases[] = {
      {1, 8000, 0},      {1, 8000, 1},       {1, 22050, 223},   {1, 22050, 224},
      {1, 44100, 225},   {1, 192000, 10001}, {2, 8000, 1},      {2, 11025, 111},
      {2, 32000, 112},   {2, 48000, 113},    {2, 192000, 10001},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channel(s), " << c.sampleRate << " Hz, "
                                    << c.frames << " frames");
    const std::vector<std::int16_t> original = MusicLikeSignal(c.frames, c.channels, c.sampleRate);
    const std::vector<std::uint8_t> file = Encode(original, c.channels, c.sampleRate);
    const XaFileHeader header = HeaderOf(file);
    const std::size_t groups = (c.frames * c.channels + 223) / 224;
    EXPECT_EQ(header.nSamples, c.frames);
    EXPECT_EQ(header.nChannels, c.channels);
    EXPECT_EQ(header.nBodyBytes, groups * 128);
    EXPECT_EQ(file.size(), 32 + groups * 128);

    WAVEFORMATEX format{};
    HXADECODER decoder = xaDecodeOpen(&header, &format);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(format.nSamplesPerSec, c.sampleRate);
    EXPECT_EQ(format.nChannels, c.channels);
    xaDecodeClose(decoder);

    const std::vector<std::int16_t> decoded = DecodeFile(file);
    ASSERT_EQ(decoded.size(), original.size()) << "the padding of the last group is not sound";
    if (c.frames > 100) {
      EXPECT_GE(SnrDb(original, decoded), kShortSoundSnrFloorDb);
    }
  }
}

TEST(XaRoundTrip, EncoderRefusesWhatNoHeaderCanDescribe) {
  const std::vector<std::int16_t> samples(300);
  const struct {
    int channels;
    std::uint32_t sampleRate;
  } cases[] = {{0, 44100}, {3, 44100}, {1, 7999}, {2, 192001}, {1, 0}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> file(5, 1);
    EXPECT_FALSE(XaEncode(samples.data(), 100, c.channels, c.sampleRate, &file))
        << c.channels << " channel(s), " << c.sampleRate << " Hz";
    EXPECT_TRUE(file.empty());
  }
}

}  // namespace
