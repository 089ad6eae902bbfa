// The decoder on its own: one hand-built sound group decoded to the values docs/xa-format.md
// gives, the headers it refuses, and conversions with short sources and small destinations.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/xacodec/xa_test_support.h"

namespace {

// Sample i of a unit sits in word i of the data (bytes 16 + 4i ..), byte unit / 2 of the word,
// the low nibble for even units and the high nibble for odd ones.
void PutNibble(std::vector<std::uint8_t>* group, int unit, int i, int nibble) {
  (*group)[16 + 4 * i + unit / 2] |= static_cast<std::uint8_t>((nibble & 0x0F) << (unit % 2 * 4));
}

// Every filter and a spread of shifts, both clamping limits, and prediction running on from
// one unit into the next. The copies of the parameter bytes (0..3, 12..15) hold reserved
// values that only a decoder reading the wrong bytes would trip over.
std::vector<std::uint8_t> HandBuiltGroup() {
  // The low four bits are the shift and the high four the filter, for units 0 to 7. So 0x0C is
  // filter 0 with shift 12, which gives nibbles back as they are, and 0x3C is filter 3 with shift
  // 12.
  const std::uint8_t parameters[8] = {0x0C, 0x00, 0x1C, 0x2C, 0x38, 0x04, 0x20, 0x3C};
  std::vector<std::uint8_t> group(128, 0);
  std::fill(group.begin(), group.begin() + 4, 0xFF);
  std::fill(group.begin() + 12, group.begin() + 16, 0xFF);
  std::copy(parameters, parameters + 8, group.begin() + 4);
  // Units 2, 3 and 7 get no nibbles: their data stays zero, so their output is pure prediction
  // from what came before.
  for (int i = 0; i < 28; ++i) {
    PutNibble(&group, 0, i, i % 16 - 8);
    // 26 samples of 7 and two of -8. With shift 0 these become 7 * 4096 = 28672 and -32768, and
    // the two low ones are the history unit 2 starts from.
    PutNibble(&group, 1, i, i < 26 ? 7 : -8);
    PutNibble(&group, 4, i, 5);
    PutNibble(&group, 5, i, -3);
    PutNibble(&group, 6, i, 7);
  }
  return group;
}

XaFileHeader Header(std::uint32_t frames, int channels, std::uint32_t sampleRate = 44100) {
  XaFileHeader header{};
  std::memcpy(header.szMagic, "KWD1", 4);
  // Rounds up to whole groups of 224 samples in 128 bytes: 1000 mono frames need 5 groups, 640
  // bytes. The sum is done in 64 bits so that large frame counts do not wrap before the division.
  header.nBodyBytes = static_cast<DWORD>((static_cast<std::uint64_t>(frames) * channels + 223) / 224 * 128);
  header.nSamples = frames;
  // Three bytes, lowest first: 44100 is 0xAC44, stored as 44 AC 00. The largest rate that fits is
  // 0xFFFFFF.
  header.abSampleRate[0] = sampleRate & 0xFF;
  header.abSampleRate[1] = sampleRate >> 8 & 0xFF;
  header.abSampleRate[2] = sampleRate >> 16 & 0xFF;
  header.nChannels = static_cast<BYTE>(channels);
  header.nCoding = 1;
  return header;
}

std::vector<std::uint8_t> FileOf(const XaFileHeader& header, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> file(sizeof header + body.size());
  // Copies the struct as it lies in memory, so its layout has to be the file's header layout.
  std::memcpy(file.data(), &header, sizeof header);
  std::copy(body.begin(), body.end(), file.begin() + sizeof header);
  return file;
}

TEST(XaDecoder, DecodesTheHandBuiltGroupInMono) {
  // One group is 8 units of 28 samples, and in mono they follow one another: unit u covers samples
  // 28u to 28u + 27.
  const std::vector<std::int16_t> pcm = DecodeFile(FileOf(Header(224, 1), HandBuiltGroup()));
  ASSERT_EQ(pcm.size(), 224u);
  const struct {
    int index;
    int sample;
  } expected[] = {
      {0, -8},        {15, 7},         {27, 3},         {28, 28672},     {53, 28672},
      {54, -32768},   {55, -32768},    {56, -30720},    {57, -28800},    {83, -5378},
      {84, -5002},    {85, -4618},     {111, 96},       {112, 160},      {113, 243},
      {139, 247},     {140, -768},     {141, -768},     {167, -768},     {168, 27916},
      {169, 32767},   {195, 32767},    {196, 22015},    {197, 5551},     {223, -1288},
  };
  for (const auto& e : expected) EXPECT_EQ(pcm[e.index], e.sample) << "sample " << e.index;
}

// In stereo the even units are the left channel and the odd ones the right, each channel with
// its own prediction history.
TEST(XaDecoder, DecodesTheHandBuiltGroupInStereo) {
  // The same 224 samples make 112 stereo frames, so each channel has four units of 28.
  const std::vector<std::int16_t> pcm = DecodeFile(FileOf(Header(112, 2), HandBuiltGroup()));
  ASSERT_EQ(pcm.size(), 224u);
  const struct {
    int frame;
    int left;
    int right;
  } expected[] = {
      {0, -8, 28672},  {27, 3, -32768},    {28, 3, -32256},  {29, 3, -31336}, {55, 3, -470},
      {56, 82, -768},  {83, 253, -768},    {84, 28908, -516}, {85, 32767, -130}, {111, 32767, 32},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(pcm[2 * e.frame], e.left) << "left of frame " << e.frame;
    EXPECT_EQ(pcm[2 * e.frame + 1], e.right) << "right of frame " << e.frame;
  }
}

TEST(XaDecoder, OpensSoundHeadersAndGivesTheirPcmFormatAndSize) {
  const struct {
    std::uint32_t frames;
    int channels;
    std::uint32_t sampleRate;
  } cases[] = {
      {0, 1, 8000}, {1, 2, 192000}, {44100, 2, 44100}, {0x7FFFFFFF, 1, 22050}, {0x3FFFFFFF, 2, 11025},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " channel(s), "
                                    << c.sampleRate << " Hz");
    const XaFileHeader header = Header(c.frames, c.channels, c.sampleRate);
    WAVEFORMATEX format{};
    HXADECODER decoder = xaDecodeOpen(&header, &format);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, c.channels);
    EXPECT_EQ(format.nSamplesPerSec, c.sampleRate);
    EXPECT_EQ(format.nAvgBytesPerSec, c.sampleRate * c.channels * 2);
    EXPECT_EQ(format.nBlockAlign, c.channels * 2);
    EXPECT_EQ(format.wBitsPerSample, 16);
    // Starts non-zero so that the case with no frames shows the size being written.
    DWORD pcmBytes = 1;
    EXPECT_TRUE(xaDecodeSize(decoder, header.nBodyBytes, &pcmBytes));
    EXPECT_EQ(pcmBytes, static_cast<std::uint64_t>(c.frames) * c.channels * 2);
    EXPECT_FALSE(xaDecodeSize(decoder, header.nBodyBytes + 128, &pcmBytes))
        << "a body larger than the frame count needs";
    // A refused size is also written as 0, not left at the last good value.
    EXPECT_EQ(pcmBytes, 0u);
    // With an empty body, subtracting 1 would wrap to 0xFFFFFFFF and test something else.
    if (header.nBodyBytes > 0) {
      EXPECT_FALSE(xaDecodeSize(decoder, header.nBodyBytes - 1, &pcmBytes)) << "a short body";
    }
    xaDecodeClose(decoder);
  }
}

TEST(XaDecoder, RefusesAbsurdHeaders) {
  const struct {
    const char* what;
    void (*spoil)(XaFileHeader*);
  } cases[] = {
      {"wrong magic", [](XaFileHeader* h) { h->szMagic[3] = '2'; }},
      {"no channels", [](XaFileHeader* h) { h->nChannels = 0; }},
      {"three channels", [](XaFileHeader* h) { h->nChannels = 3; }},
      {"255 channels", [](XaFileHeader* h) { h->nChannels = 255; }},
      {"rate 0", [](XaFileHeader* h) { *h = Header(1000, 1, 0); }},
      {"rate 7,999 Hz", [](XaFileHeader* h) { *h = Header(1000, 1, 7999); }},
      {"rate 192,001 Hz", [](XaFileHeader* h) { *h = Header(1000, 1, 192001); }},
      {"rate 16,777,215 Hz", [](XaFileHeader* h) { *h = Header(1000, 1, 0xFFFFFF); }},
      {"unknown coding", [](XaFileHeader* h) { h->nCoding = 2; }},
      {"no coding", [](XaFileHeader* h) { h->nCoding = 0; }},
      {"reserved byte set", [](XaFileHeader* h) { h->abReserved[14] = 1; }},
      {"body one group short", [](XaFileHeader* h) { h->nBodyBytes -= 128; }},
      {"body one group too long", [](XaFileHeader* h) { h->nBodyBytes += 128; }},
      {"body not whole groups", [](XaFileHeader* h) { h->nBodyBytes += 1; }},
      {"body 4 GB", [](XaFileHeader* h) { h->nBodyBytes = 0xFFFFFFFF; }},
      {"frames 4 G", [](XaFileHeader* h) { h->nSamples = 0xFFFFFFFF; }},
      {"PCM of 4 GB with a body that fits", [](XaFileHeader* h) { *h = Header(0x80000000, 1); }},
      {"stereo PCM of 4 GB", [](XaFileHeader* h) { *h = Header(0x40000000, 2); }},
  };
  for (const auto& c : cases) {
    // Each case starts from a header that is valid until `spoil` changes it.
    XaFileHeader header = Header(1000, 1);
    c.spoil(&header);
    WAVEFORMATEX format;
    // Filled with a pattern so that the zeroing on refusal can be seen.
    std::memset(&format, 0xAB, sizeof format);
    HXADECODER decoder = xaDecodeOpen(&header, &format);
    EXPECT_EQ(decoder, nullptr) << c.what;
    // Null when the header was refused, which closing accepts; a decoder opened by mistake would
    // be released here.
    xaDecodeClose(decoder);
    EXPECT_EQ(format.nChannels, 0) << c.what << ": the format is zeroed";
  }
}

TEST(XaDecoder, RefusesMissingArguments) {
  const XaFileHeader header = Header(1000, 2);
  WAVEFORMATEX format{};
  EXPECT_EQ(xaDecodeOpen(nullptr, &format), nullptr);
  EXPECT_EQ(xaDecodeOpen(&header, nullptr), nullptr);
  DWORD pcmBytes = 0;
  EXPECT_FALSE(xaDecodeSize(nullptr, header.nBodyBytes, &pcmBytes));
  XaStreamHeader stream{};
  EXPECT_FALSE(xaDecodeConvert(nullptr, &stream));
  xaDecodeClose(nullptr);

  HXADECODER decoder = xaDecodeOpen(&header, &format);
  ASSERT_NE(decoder, nullptr);
  EXPECT_FALSE(xaDecodeSize(decoder, header.nBodyBytes, nullptr));
  EXPECT_FALSE(xaDecodeConvert(decoder, nullptr));
  std::vector<std::uint8_t> body(header.nBodyBytes);
  // 1000 stereo frames of 4 bytes. The sizes are right in both calls below, so the null pointer is
  // what gets refused.
  std::vector<std::uint8_t> pcm(4000);
  stream = XaStreamHeader{nullptr, header.nBodyBytes, 0, pcm.data(), 4000, 0};
  EXPECT_FALSE(xaDecodeConvert(decoder, &stream)) << "no source";
  stream = XaStreamHeader{body.data(), header.nBodyBytes, 0, nullptr, 4000, 0};
  EXPECT_FALSE(xaDecodeConvert(decoder, &stream)) << "no destination";
  xaDecodeClose(decoder);
}

// A decoder for the hand-built group repeated `groups` times as a mono sound of `frames`.
class Conversion : public ::testing::Test {
 protected:
  // `groups` must be what the header works out for `frames`, e.g. 3 for 500. The groups are
  // appended to body_, so a test that opens more than once clears it first.
  void Open(std::uint32_t frames, std::uint32_t groups) {
    header_ = Header(frames, 1);
    const std::vector<std::uint8_t> group = HandBuiltGroup();
    for (std::uint32_t g = 0; g < groups; ++g) body_.insert(body_.end(), group.begin(), group.end());
    WAVEFORMATEX format{};
    decoder_ = xaDecodeOpen(&header_, &format);
    ASSERT_NE(decoder_, nullptr);
  }
  void TearDown() override { xaDecodeClose(decoder_); }

  // Converts with exactly srcBytes of source and dstBytes of destination, each in a block of
  // its own size so that the sanitizer sees any access past them; the destination starts as
  // 0x55 bytes.
  BOOL Convert(DWORD srcBytes, DWORD dstBytes) {
    source_.assign(body_.begin(), body_.begin() + std::min<std::size_t>(srcBytes, body_.size()));
    // Past the end of the body the source is padded with zeros, as when 5000 bytes are asked of a
    // body of 384.
    source_.resize(srcBytes, 0);
    pcm_.assign(dstBytes, 0x55);
    // The two lengths used start at 77, so a conversion that left them unset would not pass for
    // one that reported 0.
    stream_ = XaStreamHeader{source_.data(), srcBytes, 77, pcm_.data(), dstBytes, 77};
    return xaDecodeConvert(decoder_, &stream_);
  }

  bool DestinationUntouchedFrom(std::size_t offset) const {
    return std::all_of(pcm_.begin() + offset, pcm_.end(), [](std::uint8_t b) { return b == 0x55; });
  }

  XaFileHeader header_{};
  std::vector<std::uint8_t> body_;
  HXADECODER decoder_ = nullptr;
  std::vector<std::uint8_t> source_;
  std::vector<std::uint8_t> pcm_;
  XaStreamHeader stream_{};
};

TEST_F(Conversion, ShortSourceYieldsItsWholeGroups) {
  Open(500, 3);  // 224 + 224 + 52 frames
  const struct {
    DWORD srcBytes;
    DWORD usedBytes;
    DWORD pcmBytes;
  } cases[] = {
      {0, 0, 0},       {127, 0, 0},     {128, 128, 448},  {129, 128, 448},
      {383, 256, 896}, {384, 384, 1000}, {5000, 384, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.srcBytes << " source bytes");
    ASSERT_TRUE(Convert(c.srcBytes, 1000));
    EXPECT_EQ(stream_.cbSrcLengthUsed, c.usedBytes);
    EXPECT_EQ(stream_.cbDstLengthUsed, c.pcmBytes);
    EXPECT_TRUE(DestinationUntouchedFrom(c.pcmBytes));
  }
}

TEST_F(Conversion, SmallDestinationIsRefusedUntouched) {
  Open(500, 3);
  // 448 bytes would hold the first group, yet nothing is converted: the destination must have room
  // for the PCM of all the whole groups in the source, here 1000 bytes.
  for (DWORD dstBytes : {0u, 1u, 448u, 999u}) {
    EXPECT_FALSE(Convert(384, dstBytes)) << dstBytes << " destination bytes";
    EXPECT_EQ(stream_.cbSrcLengthUsed, 0u);
    EXPECT_EQ(stream_.cbDstLengthUsed, 0u);
    EXPECT_TRUE(DestinationUntouchedFrom(0));
  }
  ASSERT_TRUE(Convert(384, 1001));
  EXPECT_TRUE(DestinationUntouchedFrom(1000)) << "nothing is written past the sound";
}

TEST_F(Conversion, ReservedParametersAreRefusedBeforeAnythingIsWritten) {
  // The first two have shifts of 13 and 15, above the limit of 12; the last two name filters 4 and
  // 8, beyond the last filter, 3.
  for (std::uint8_t reserved : {0x0D, 0x0F, 0x4C, 0x8C}) {
    body_.clear();
    Open(672, 3);
    // Unit 5 of the third and last group. Two good groups come before it, so a decoder that
    // checked each group just before decoding it would already have written 896 bytes.
    body_[2 * 128 + 4 + 5] = reserved;
    EXPECT_FALSE(Convert(384, 1344)) << "parameter byte " << int{reserved};
    EXPECT_TRUE(DestinationUntouchedFrom(0));
    xaDecodeClose(decoder_);
    // Nulled because TearDown closes decoder_ again after the last round.
    decoder_ = nullptr;
  }
}

// Prediction runs on from one group into the next, but the handle keeps no history between
// conversions.
TEST_F(Conversion, HistoryCrossesGroupsButNotConversions) {
  Open(448, 2);
  // Shift 12 stays as it was, so the unit's first nibble still adds -8; just the filter changes,
  // from 0 to 1.
  body_[128 + 4] = 0x1C;  // unit 0 of the second group predicts with filter 1
  ASSERT_TRUE(Convert(256, 896));
  std::int16_t firstOfSecondGroup;
  // The first group's 224 samples take 448 bytes, so the second group's output starts there.
  std::memcpy(&firstOfSecondGroup, pcm_.data() + 448, 2);
  EXPECT_EQ(firstOfSecondGroup, -1215) << "-8 plus 60/64 of the first group's last sample, -1288";
  const std::vector<std::uint8_t> first = pcm_;
  ASSERT_TRUE(Convert(256, 896));
  EXPECT_EQ(pcm_, first);
}

}  // namespace
