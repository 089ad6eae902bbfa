// The ACM stand-in: every encoding as libsndfile reads it, refused sources, size predictions, header calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/msacm32/msacm32.h"
#include "tests/support/riff.h"
#include "tests/support/sndfile_reference.h"
#include "tests/support/temp_dir.h"

namespace {

// A source for the converter: the format record and the data bytes of a WAV file.
struct Source {
  std::string format;
  std::string data;
  // Points into `format`, which must hold at least the 18 bytes of a WAVEFORMATEX and stay
  // unchanged while the pointer is in use.
  const WAVEFORMATEX* record() const { return reinterpret_cast<const WAVEFORMATEX*>(format.data()); }
};

// MPEG Layer III in WAV as ACM writers store it: the MP3 stream as the data chunk, with an
// MPEGLAYER3WAVEFORMAT record of the stream's constant byte rate.
std::string WrapMp3InWave(const std::string& mp3, int channels, int rate, int bytesPerSec) {
  // The fields take 2 + 4 + 2 + 2 + 2 = 12 bytes, the count written as Le16(12) in front of them.
  // A changed field size must change that number too.
  const std::string extra = Le16(1) + Le32(2) + Le16(417) + Le16(1) + Le16(1393);
  const std::string record = FormatBody(WAVE_FORMAT_MPEGLAYER3, channels, rate, 0, 1, bytesPerSec) + Le16(12) + extra;
  return Riff("WAVE", Chunk("fmt ", record) + Chunk("data", mp3));
}

struct Encoding {
  const char* name;
  const char* soxArguments;  // empty: made through libsndfile below
  int bitsOut;
  std::uint32_t sizeSlackFrames;  // how far the size prediction may exceed what is decoded
};

// A slack of 0 asks for an exact prediction. For the MP3 files 4 * 1152 = 4608 frames of 16-bit
// stereo allow 4608 * 4 = 18432 bytes too many, but not one byte too few.
const Encoding kEncodings[] = {
    {"pcm8", "-n -r 22050 -c 1 -b 8 {} synth 0.2 sine 440", 8, 0},
    {"pcm16", "-n -r 44100 -c 2 -b 16 {} synth 0.2 sine 440 sine 660", 16, 0},
    {"pcm24", "-n -r 44100 -c 2 -b 24 {} synth 0.2 sine 440 sine 660", 16, 0},
    {"pcm32", "-n -r 48000 -c 1 -b 32 -e signed-integer {} synth 0.2 sine 440", 16, 0},
    {"float32", "-n -r 44100 -c 2 -b 32 -e floating-point {} synth 0.2 sine 440 sine 660", 16, 0},
    {"float64", "-n -r 22050 -c 1 -b 64 -e floating-point {} synth 0.2 sine 440", 16, 0},
    {"alaw", "-n -r 8000 -c 1 -e a-law {} synth 0.2 sine 440", 16, 0},
    {"mulaw", "-n -r 8000 -c 2 -e u-law {} synth 0.2 sine 440 sine 660", 16, 0},
    {"ima-adpcm", "-n -r 22050 -c 2 -e ima-adpcm {} synth 0.3 sine 440 sine 660", 16, 0},
    {"ms-adpcm", "-n -r 22050 -c 1 -e ms-adpcm {} synth 0.3 sine 440", 16, 0},
    {"gsm", "-n -r 8000 -c 1 -e gsm-full-rate {} synth 0.3 sine 440", 16, 0},
    {"extensible-float", "", 16, 0},
    // The encoder's own delay and its Info frame come on top of the one frame of margin.
    {"mp3-cbr160", "", 16, 4 * 1152},
    {"mp3-cbr32", "", 16, 4 * 1152},
};

// The files are made once for the suite and shared through static members, looked up by the
// encoding's name, so the tests must only read them.
class AcmEncodings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    for (const Encoding& e : kEncodings) {
      const std::string name = std::string(e.name) + ".wav";
      // Empty arguments send an encoding to libsndfile; of those, all but extensible-float are
      // taken for MP3, so another kind needs a branch of its own.
      if (e.soxArguments[0] != '\0') {
        files_[e.name] = Sox(dir_->path(), name, e.soxArguments);
      } else if (std::string(e.name) == "extensible-float") {
        files_[e.name] = dir_->path() / name;
        WriteWithSndfile(files_[e.name], SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 44100, 0.2);
      } else {
        const bool low = std::string(e.name) == "mp3-cbr32";
        const std::filesystem::path mp3 = dir_->path() / (std::string(e.name) + ".mp3");
        WriteWithSndfile(mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 0.5, low ? 1.0 : 0.5);
        // The declared byte rate must fit the stream, as the size prediction is worked out from
        // it: 32 kbit/s is 4000 bytes a second and 160 kbit/s is 20000.
        files_[e.name] = dir_->Write(name, WrapMp3InWave(ReadFileBytes(mp3), 2, 44100, low ? 4000 : 20000));
      }
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    files_.clear();
  }

  static Source SourceOf(const char* encoding) {
    Source source;
    // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. After a
    // failed split the source is still returned.
    EXPECT_TRUE(SplitWave(ReadFileBytes(files_[encoding]), source.format, source.data)) << encoding;
    // A plain PCM format chunk may have only 16 bytes. Filling it up to 18 gives a cbSize of 0 and
    // keeps reads through record() inside the string.
    source.format.resize(std::max<std::size_t>(source.format.size(), 18), '\0');
    return source;
  }

  static TempDir* dir_;
  static std::map<std::string, std::filesystem::path> files_;
};
TempDir* AcmEncodings::dir_ = nullptr;
std::map<std::string, std::filesystem::path> AcmEncodings::files_;

// Suggest, open, size, convert in one piece, as a WAV loader does; the PCM written.
struct Conversion {
  WAVEFORMATEX pcm = {};
  DWORD predictedBytes = 0;
  std::string written;
};

::testing::AssertionResult Convert(const Source& source, Conversion& out) {
  // Only the tag is fixed; the suggestion fills in channels, rate and sample size, which the tests
  // then compare with the source.
  out.pcm.wFormatTag = WAVE_FORMAT_PCM;
  if (acmFormatSuggest(nullptr, source.record(), &out.pcm, sizeof out.pcm, ACM_FORMATSUGGESTF_WFORMATTAG) != 0) {
    return ::testing::AssertionFailure() << "no format suggested";
  }
  HACMSTREAM stream = nullptr;
  if (acmStreamOpen(&stream, nullptr, source.record(), &out.pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0) {
    return ::testing::AssertionFailure() << "stream not opened";
  }
  const DWORD srcBytes = static_cast<DWORD>(source.data.size());
  EXPECT_EQ(acmStreamSize(stream, srcBytes, &out.predictedBytes, ACM_STREAMSIZEF_SOURCE), 0u);
  std::vector<BYTE> src(source.data.begin(), source.data.end());
  // Exactly the predicted size, as a loader would allocate it: a prediction too small cuts the
  // sound and shows as a difference from the reference.
  std::vector<BYTE> dst(out.predictedBytes);
  ACMSTREAMHEADER header = {};
  header.cbStruct = kAcmStreamHeaderBytes;
  header.pbSrc = src.data();
  header.cbSrcLength = srcBytes;
  header.pbDst = dst.data();
  header.cbDstLength = out.predictedBytes;
  EXPECT_EQ(acmStreamPrepareHeader(stream, &header, 0), 0u);
  // The result is judged only after the header is unprepared and the stream closed, so a failed
  // conversion leaves neither open.
  const MMRESULT converted = acmStreamConvert(stream, &header, 0);
  EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), 0u);
  EXPECT_EQ(acmStreamClose(stream, 0), 0u);
  if (converted != 0) return ::testing::AssertionFailure() << "convert returned " << converted;
  EXPECT_LE(header.cbSrcLengthUsed, srcBytes);
  // Takes the bytes written and not the bytes predicted, or an MP3's margin would count as sound.
  out.written.assign(reinterpret_cast<const char*>(dst.data()), header.cbDstLengthUsed);
  return ::testing::AssertionSuccess();
}

TEST_F(AcmEncodings, EveryEncodingDecodesToTheSamplesLibsndfileReads) {
  for (const Encoding& e : kEncodings) {
    SCOPED_TRACE(e.name);
    // A file that could not be made stops the test here, before an empty path is read as a sound.
    ASSERT_FALSE(files_[e.name].empty()) << "fixture not made";
    ReferencePcm reference;
    ASSERT_TRUE(ReadReferencePcm(files_[e.name], reference));
    Conversion conversion;
    ASSERT_TRUE(Convert(SourceOf(e.name), conversion));

    EXPECT_EQ(conversion.pcm.nChannels, reference.channels) << "channels are kept";
    EXPECT_EQ(conversion.pcm.nSamplesPerSec, static_cast<DWORD>(reference.rate)) << "the rate is kept";
    EXPECT_EQ(conversion.pcm.wBitsPerSample, e.bitsOut);
    // For 16-bit stereo this is 2 * 16 / 8 = 4 bytes a frame.
    EXPECT_EQ(conversion.pcm.nBlockAlign, reference.channels * e.bitsOut / 8);
    EXPECT_EQ(conversion.pcm.nAvgBytesPerSec, conversion.pcm.nBlockAlign * conversion.pcm.nSamplesPerSec);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the PCM bytes
    // themselves.
    EXPECT_TRUE(conversion.written == reference.Bytes(e.bitsOut))
        << "PCM differs from libsndfile's: " << conversion.written.size() << " bytes against "
        << reference.Bytes(e.bitsOut).size();

    const DWORD decoded = static_cast<DWORD>(conversion.written.size());
    // Together the two limits hold the prediction between the decoded size and that size plus the
    // slack; with no slack they demand equality.
    EXPECT_GE(conversion.predictedBytes, decoded) << "the size prediction must cover the whole sound";
    EXPECT_LE(conversion.predictedBytes, decoded + e.sizeSlackFrames * conversion.pcm.nBlockAlign)
        << "the size prediction must stay close to what the data decodes to";
  }
}

TEST_F(AcmEncodings, FloatSourcesComeOutAtFullScale) {
  // Read as 16-bit by libsndfile, float data comes out as values of -1, 0 and 1; sox's sine
  // peaks at -3 dB.
  Conversion conversion;
  ASSERT_TRUE(Convert(SourceOf("float32"), conversion));
  std::int16_t peak = 0;
  // Steps by whole samples; i + 1 keeps the two-byte read inside the string even when the length
  // is odd.
  for (std::size_t i = 0; i + 1 < conversion.written.size(); i += 2) {
    std::int16_t s;
    // Copied out because the string's bytes need not be aligned for a 16-bit read.
    std::memcpy(&s, conversion.written.data() + i, 2);
    peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(s)));
  }
  // A peak 3 dB below 32767 is about 23200, so 20000 leaves some margin and still fails at once
  // for samples of -1, 0 and 1.
  EXPECT_GT(peak, 20000);
}

// Fills in the dependent fields as PCM needs them: 2 channels of 16 bits at 44100 Hz give a block
// of 4 bytes and 176400 bytes a second.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// A format record with extra bytes after the 18.
std::string Record(const WAVEFORMATEX& head, const std::string& extra = "") {
  WAVEFORMATEX h = head;
  // Set from the extra bytes really appended, so the record never claims more than the string
  // holds. Cases that lack their extra bytes therefore say 0.
  h.cbSize = static_cast<WORD>(extra.size());
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + extra;
}

// Works on a copy and leaves the other fields alone, so the byte rate is still that of the PCM
// format passed in. Where the rate matters, as for MP3, a test sets it afterwards.
WAVEFORMATEX With(WAVEFORMATEX f, WORD tag, WORD bits, WORD blockAlign) {
  f.wFormatTag = tag;
  f.wBitsPerSample = bits;
  f.nBlockAlign = blockAlign;
  return f;
}

TEST(AcmFormatSuggest, RefusesSourcesItCannotConvert) {
  const WAVEFORMATEX pcm16 = Pcm(2, 44100, 16);
  WAVEFORMATEX noChannels = pcm16, noRate = pcm16, noBlock = pcm16, threeChannels = Pcm(3, 44100, 16);
  noChannels.nChannels = 0;
  noRate.nSamplesPerSec = 0;
  noBlock.nBlockAlign = 0;
  // A mono block of 256 bytes has a 4-byte header with the first sample, then 252 bytes of two
  // samples each: 1 + 504 = 505 frames. The case below that declares 504 is therefore wrong by
  // one.
  const WAVEFORMATEX ima = With(Pcm(1, 22050, 16), WAVE_FORMAT_IMA_ADPCM, 4, 256);
  const WAVEFORMATEX mp3 = With(Pcm(2, 44100, 16), WAVE_FORMAT_MPEGLAYER3, 0, 1);
  WAVEFORMATEX mp3OddRate = mp3;
  mp3OddRate.nSamplesPerSec = 44000;
  // The 2 + 4 + 2 + 14 = 22 extra bytes have the right length, and the GUID begins with the PCM
  // tag 1. Only its last 14 bytes are foreign, so a check of the tag alone would accept it.
  const std::string unknownGuid = Le16(16) + Le32(3) + Le16(1) + std::string(14, '\x5A');
  const struct Case {
    const char* what;
    std::string record;
  } cases[] = {
      {"0 channels", Record(noChannels)},
      {"0 rate", Record(noRate)},
      {"0 block align", Record(noBlock)},
      {"3 channels", Record(threeChannels)},
      {"12-bit PCM", Record(With(pcm16, WAVE_FORMAT_PCM, 12, 4))},
      {"0-bit PCM", Record(With(pcm16, WAVE_FORMAT_PCM, 0, 4))},
      {"0-bit IEEE float", Record(With(pcm16, WAVE_FORMAT_IEEE_FLOAT, 0, 8))},
      {"0-bit A-law", Record(With(pcm16, WAVE_FORMAT_ALAW, 0, 2))},
      {"0-bit mu-law", Record(With(pcm16, WAVE_FORMAT_MULAW, 0, 2))},
      {"unknown tag", Record(With(pcm16, 0x1234, 16, 4))},
      {"IMA ADPCM with a wrong frames per block", Record(ima, Le16(504))},
      {"IMA ADPCM without its extra bytes", Record(ima)},
      {"GSM 6.10 in stereo", Record(With(Pcm(2, 8000, 16), WAVE_FORMAT_GSM610, 0, 65), Le16(320))},
      {"MPEG Layer III at a rate MPEG lacks", Record(mp3OddRate, std::string(12, '\0'))},
      {"extensible with a foreign GUID", Record(With(pcm16, WAVE_FORMAT_EXTENSIBLE, 16, 4), unknownGuid)},
      {"extensible without its extra bytes", Record(With(pcm16, WAVE_FORMAT_EXTENSIBLE, 16, 4))},
  };
  for (const Case& c : cases) {
    WAVEFORMATEX out = {};
    // PCM is asked for, so a refusal must come from the source and not from the destination.
    out.wFormatTag = WAVE_FORMAT_PCM;
    EXPECT_EQ(acmFormatSuggest(nullptr, reinterpret_cast<const WAVEFORMATEX*>(c.record.data()), &out, sizeof out,
                               ACM_FORMATSUGGESTF_WFORMATTAG),
              ACMERR_NOTPOSSIBLE)
        << c.what;
  }
}

TEST(AcmFormatSuggest, ChecksArgumentsAndFixedFields) {
  const WAVEFORMATEX source = Pcm(2, 44100, 16);
  WAVEFORMATEX out = {};
  EXPECT_EQ(acmFormatSuggest(reinterpret_cast<HACMDRIVER>(&out), &source, &out, sizeof out, 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(acmFormatSuggest(nullptr, nullptr, &out, sizeof out, 0), MMSYSERR_INVALPARAM);
  // 16 bytes are too few for the 18 of a WAVEFORMATEX.
  EXPECT_EQ(acmFormatSuggest(nullptr, &source, &out, 16, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(acmFormatSuggest(nullptr, &source, &out, sizeof out, 1), MMSYSERR_INVALFLAG);
  out.wFormatTag = WAVE_FORMAT_ALAW;
  EXPECT_EQ(acmFormatSuggest(nullptr, &source, &out, sizeof out, ACM_FORMATSUGGESTF_WFORMATTAG), ACMERR_NOTPOSSIBLE)
      << "PCM is the only destination";
  // Cleared so that the A-law tag of the check before cannot cause the next refusal.
  out = {};
  out.nSamplesPerSec = 22050;
  EXPECT_EQ(acmFormatSuggest(nullptr, &source, &out, sizeof out, ACM_FORMATSUGGESTF_NSAMPLESPERSEC), ACMERR_NOTPOSSIBLE)
      << "the rate is never changed";

  // cbSize of a PCM record is not read: a 16-byte format chunk leaves garbage there.
  WAVEFORMATEX garbageCbSize = source;
  // In memory these bytes are the letters "da", as found when a data chunk directly follows the 16
  // bytes. Taken as a size, they would promise 24932 extra bytes.
  garbageCbSize.cbSize = 0x6164;
  // With no flags, the 22050 still in `out` is not a demand, so the call succeeds.
  EXPECT_EQ(acmFormatSuggest(nullptr, &garbageCbSize, &out, sizeof out, 0), MMSYSERR_NOERROR);
}

// A stream for 16-bit stereo PCM, and a header over buffers of the given sizes.
class AcmStream : public ::testing::Test {
 protected:
  void SetUp() override {
    pcm_ = Pcm(2, 44100, 16);
    ASSERT_EQ(acmStreamOpen(&stream_, nullptr, &pcm_, &pcm_, nullptr, 0, 0, 0), 0u);
  }
  void TearDown() override {
    // A test that closes the stream itself has to set stream_ to null, or it would be closed again
    // here.
    if (stream_ != nullptr) acmStreamClose(stream_, 0);
  }
  // The header only points into the two vectors, so they must outlive it and must not be resized
  // while it is in use. It is returned unprepared.
  ACMSTREAMHEADER Header(std::vector<BYTE>& src, std::vector<BYTE>& dst) {
    ACMSTREAMHEADER h = {};
    h.cbStruct = kAcmStreamHeaderBytes;
    h.pbSrc = src.data();
    h.cbSrcLength = static_cast<DWORD>(src.size());
    h.pbDst = dst.data();
    h.cbDstLength = static_cast<DWORD>(dst.size());
    return h;
  }
  WAVEFORMATEX pcm_ = {};
  HACMSTREAM stream_ = nullptr;
};

TEST_F(AcmStream, PredictsNoMoreThanTheSourceCanHold) {
  WAVEFORMATEX mp3OneBytePerSecond = With(Pcm(1, 44100, 16), WAVE_FORMAT_MPEGLAYER3, 0, 1);
  mp3OneBytePerSecond.nAvgBytesPerSec = 1;
  // The IMA case has one byte more than a block: 257 bytes count as 2 blocks of 505 frames, 2
  // bytes each, so 2020 bytes. Rounding down would lose what a cut last block still holds.
  const struct Case {
    const char* what;
    std::string record;
    // For the MP3 case, 4000 bytes at 1 byte a second would mean over an hour of sound. At MPEG's
    // lowest rate of 32 kbit/s they last one second: 44100 frames, plus one frame of 1152 as
    // margin.
    DWORD sourceBytes;
    // A-law turns each byte into two, so 0x90000000 bytes would need 0x120000000, which no DWORD
    // holds. An error is expected there and not a wrapped size.
    MMRESULT result;
    DWORD predicted;
  } cases[] = {
      {"16-bit stereo, whole frames only", Record(Pcm(2, 44100, 16)), 4003, 0, 4000},
      {"8-bit mono stays 8-bit", Record(Pcm(1, 22050, 8)), 0xFFFFFFFF, 0, 0xFFFFFFFF},
      {"A-law doubles and can pass 32 bits", Record(With(Pcm(1, 8000, 16), WAVE_FORMAT_ALAW, 8, 1)), 0x90000000,
       ACMERR_NOTPOSSIBLE, 0},
      {"IMA ADPCM counts a partial last block", Record(With(Pcm(1, 22050, 16), WAVE_FORMAT_IMA_ADPCM, 4, 256), Le16(505)),
       257, 0, 2 * 505 * 2},
      {"GSM 6.10: 320 frames per 65 bytes",
       Record(With(Pcm(1, 8000, 16), WAVE_FORMAT_GSM610, 0, 65), Le16(320)), 130, 0, 640 * 2},
      {"MP3 declaring 1 byte a second is held to MPEG's lowest bit rate",
       Record(mp3OneBytePerSecond, std::string(12, '\0')), 4000, 0, (44100 + 1152) * 2},
      {"no data, no sound", Record(With(Pcm(1, 44100, 16), WAVE_FORMAT_MPEGLAYER3, 0, 1), std::string(12, '\0')), 0, 0,
       0},
  };
  for (const Case& c : cases) {
    const auto* record = reinterpret_cast<const WAVEFORMATEX*>(c.record.data());
    // Left at zero and passed without flags, so the converter is free to choose; this is how 8-bit
    // PCM can stay 8-bit.
    WAVEFORMATEX out = {};
    ASSERT_EQ(acmFormatSuggest(nullptr, record, &out, sizeof out, 0), 0u) << c.what;
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, record, &out, nullptr, 0, 0, 0), 0u) << c.what;
    DWORD predicted = 0;
    EXPECT_EQ(acmStreamSize(stream, c.sourceBytes, &predicted, ACM_STREAMSIZEF_SOURCE), c.result) << c.what;
    // After a refusal the predicted value is not looked at, as the test expects nothing of it.
    if (c.result == 0) {
      EXPECT_EQ(predicted, c.predicted) << c.what;
    }
    acmStreamClose(stream, 0);
  }
}

TEST_F(AcmStream, ConvertsOnlyPreparedHeadersAndNeverPastTheDestination) {
  std::vector<BYTE> src(400), dst(100);
  // The first 100 bytes all differ, so the comparison below also catches bytes that are shifted or
  // repeated.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<BYTE>(i);
  ACMSTREAMHEADER h = Header(src, dst);
  EXPECT_EQ(acmStreamConvert(stream_, &h, 0), ACMERR_UNPREPARED);
  EXPECT_EQ(acmStreamUnprepareHeader(stream_, &h, 0), ACMERR_UNPREPARED);
  // One byte short, to show that the size is checked before a header is accepted; it is put right
  // again for the steps that follow.
  h.cbStruct = kAcmStreamHeaderBytes - 1;
  EXPECT_EQ(acmStreamPrepareHeader(stream_, &h, 0), MMSYSERR_INVALPARAM);
  h.cbStruct = kAcmStreamHeaderBytes;

  ASSERT_EQ(acmStreamPrepareHeader(stream_, &h, 0), 0u);
  HACMSTREAM other = nullptr;
  ASSERT_EQ(acmStreamOpen(&other, nullptr, &pcm_, &pcm_, nullptr, 0, 0, 0), 0u);
  // A preparation belongs to the stream that made it. The refusal must leave the header prepared
  // for stream_, as it is converted there next.
  EXPECT_EQ(acmStreamConvert(other, &h, 0), ACMERR_UNPREPARED) << "prepared for another stream";
  acmStreamClose(other, 0);

  ASSERT_EQ(acmStreamConvert(stream_, &h, 0), 0u);
  // The 100 bytes are 25 whole frames of 4, so the buffer is filled to its end.
  EXPECT_EQ(h.cbDstLengthUsed, 100u) << "a destination too small takes what fits";
  EXPECT_TRUE(std::equal(dst.begin(), dst.end(), src.begin()));
  EXPECT_NE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE, 0u);
  EXPECT_EQ(acmStreamUnprepareHeader(stream_, &h, 0), 0u);
}

TEST_F(AcmStream, PcmToItselfTakesWholeFramesAndLeavesTheRestAlone) {
  // A frame is 4 bytes: 403 source bytes hold 100 frames and 3 bytes over, and 103 destination
  // bytes take 25 frames, or 100 bytes. Less than one frame converts nothing, yet still counts as
  // success.
  const struct Case {
    const char* what;
    std::size_t srcBytes;
    std::size_t dstBytes;
    DWORD usedBytes;  // on both sides
  } cases[] = {
      {"all of it, with room to spare", 400, 1000, 400},
      {"a partial last frame is not used", 403, 1000, 400},
      {"a destination cut inside a frame takes the frames that fit", 400, 103, 100},
      {"less than a frame", 3, 100, 0},
  };
  for (const Case& c : cases) {
    // The destination starts as 0xAB so that a write past the reported length can be seen below.
    std::vector<BYTE> src(c.srcBytes), dst(c.dstBytes, 0xAB);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<BYTE>(i * 7 + 1);
    ACMSTREAMHEADER h = Header(src, dst);
    ASSERT_EQ(acmStreamPrepareHeader(stream_, &h, 0), 0u) << c.what;
    ASSERT_EQ(acmStreamConvert(stream_, &h, 0), 0u) << c.what;
    // The source count must stop at whole frames as well, so that a caller can tell which bytes
    // are left to hand over again.
    EXPECT_EQ(h.cbSrcLengthUsed, c.usedBytes) << c.what;
    EXPECT_EQ(h.cbDstLengthUsed, c.usedBytes) << c.what;
    EXPECT_TRUE(std::equal(dst.begin(), dst.begin() + c.usedBytes, src.begin())) << c.what << ": the PCM as it was";
    EXPECT_TRUE(std::all_of(dst.begin() + c.usedBytes, dst.end(), [](BYTE b) { return b == 0xAB; }))
        << c.what << ": nothing is written past the PCM";
    EXPECT_EQ(acmStreamUnprepareHeader(stream_, &h, 0), 0u) << c.what;
  }
}

TEST_F(AcmStream, RefusesBadArgumentsAndDeadHandles) {
  // Its own handle for the opens that must fail, so that the fixture's open stream is not
  // overwritten.
  HACMSTREAM stream = nullptr;
  const WAVEFORMATEX pcm8 = Pcm(2, 44100, 8);
  EXPECT_EQ(acmStreamOpen(&stream, nullptr, &pcm_, &pcm8, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE)
      << "16-bit PCM converts only to itself";
  EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &pcm_, &pcm_, nullptr, 0, 0, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(acmStreamOpen(&stream, nullptr, &pcm_, &pcm_, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), MMSYSERR_INVALFLAG);
  DWORD bytes = 0;
  // Sizes can be asked for only from source to destination, not the other way round.
  EXPECT_EQ(acmStreamSize(stream_, 4, &bytes, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(acmStreamSize(stream_, 4, nullptr, ACM_STREAMSIZEF_SOURCE), MMSYSERR_INVALPARAM);
  EXPECT_EQ(acmStreamSize(nullptr, 4, &bytes, ACM_STREAMSIZEF_SOURCE), MMSYSERR_INVALHANDLE);

  ASSERT_EQ(acmStreamClose(stream_, 0), 0u);
  EXPECT_EQ(acmStreamClose(stream_, 0), MMSYSERR_INVALHANDLE) << "a closed stream is refused, not freed twice";
  EXPECT_EQ(acmStreamSize(stream_, 4, &bytes, ACM_STREAMSIZEF_SOURCE), MMSYSERR_INVALHANDLE);
  // Keeps TearDown from closing the stream once more.
  stream_ = nullptr;
}

TEST(AcmGarbage, UndecodableDataStaysInsideThePrediction) {
  // Random bytes under each compressed coding, with room to spare: the decoder must not produce
  // more than the prediction, or a buffer sized by it would lose the end of the sound.
  const std::string records[] = {
      Record(With(Pcm(2, 22050, 16), WAVE_FORMAT_IMA_ADPCM, 4, 512), Le16(505)),
      Record(With(Pcm(1, 44100, 16), WAVE_FORMAT_MPEGLAYER3, 0, 1), std::string(12, '\0')),
      Record(With(Pcm(1, 8000, 16), WAVE_FORMAT_GSM610, 0, 65), Le16(320)),
  };
  std::vector<BYTE> src(3000);
  std::uint32_t seed = 12345;
  // The fixed seed gives the same bytes in each run, so a failure can be repeated. The product
  // wraps at 32 bits as unsigned arithmetic does, and the top byte is taken because the low bits
  // of such a generator repeat quickly.
  for (BYTE& b : src) b = static_cast<BYTE>((seed = seed * 1103515245 + 12345) >> 24);
  for (const std::string& r : records) {
    const auto* record = reinterpret_cast<const WAVEFORMATEX*>(r.data());
    WAVEFORMATEX out = {};
    ASSERT_EQ(acmFormatSuggest(nullptr, record, &out, sizeof out, 0), 0u);
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, record, &out, nullptr, 0, 0, 0), 0u);
    DWORD predicted = 0;
    ASSERT_EQ(acmStreamSize(stream, static_cast<DWORD>(src.size()), &predicted, 0), 0u);
    // The extra 65536 bytes let too much output show in cbDstLengthUsed. In a buffer of just the
    // predicted size it would be cut off to fit, and the check below could not fail.
    std::vector<BYTE> dst(predicted + 65536);
    ACMSTREAMHEADER h = {};
    h.cbStruct = kAcmStreamHeaderBytes;
    h.pbSrc = src.data();
    h.cbSrcLength = static_cast<DWORD>(src.size());
    h.pbDst = dst.data();
    h.cbDstLength = static_cast<DWORD>(dst.size());
    ASSERT_EQ(acmStreamPrepareHeader(stream, &h, 0), 0u);
    const MMRESULT result = acmStreamConvert(stream, &h, 0);
    // Random data may be refused or decode to something; both are accepted, and the limit on the
    // output holds either way.
    EXPECT_TRUE(result == 0 || result == ACMERR_NOTPOSSIBLE) << result;
    EXPECT_LE(h.cbDstLengthUsed, predicted);
    acmStreamUnprepareHeader(stream, &h, 0);
    acmStreamClose(stream, 0);
  }
}

}  // namespace
