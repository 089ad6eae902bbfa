// CDSBuffer::LoadXA with decoders that behave as the loader allows but our xacodec does not:
// one that writes past the sound's true end, and one that leaves the byte rate to the caller.
// The program is linked with --wrap for xaDecodeConvert and xaDecodeOpen, so these wrappers sit
// between the loader and the real decoder.
#include "tests/sound/sound_fixture.h"
#include "tests/sound/xa_fixture.h"

namespace {

bool g_writePastTheEnd = false;
bool g_leaveByteRateZero = false;

}  // namespace

extern "C" {
BOOL __real_xaDecodeConvert(HXADECODER decoder, XaStreamHeader* stream);
HXADECODER __real_xaDecodeOpen(const XaFileHeader* header, WAVEFORMATEX* pcmFormat);

BOOL __wrap_xaDecodeConvert(HXADECODER decoder, XaStreamHeader* stream) {
  const BOOL converted = __real_xaDecodeConvert(decoder, stream);
  if (converted && g_writePastTheEnd) {
    std::memset(stream->pbDst + stream->cbDstLengthUsed, 0x55, stream->cbDstLength - stream->cbDstLengthUsed);
    stream->cbDstLengthUsed = stream->cbDstLength;
  }
  return converted;
}

HXADECODER __wrap_xaDecodeOpen(const XaFileHeader* header, WAVEFORMATEX* pcmFormat) {
  HXADECODER decoder = __real_xaDecodeOpen(header, pcmFormat);
  if (decoder != nullptr && g_leaveByteRateZero) pcmFormat->nAvgBytesPerSec = 0;
  return decoder;
}
}

namespace {

class XaDecoderQuirks : public SoundTest {
 protected:
  void TearDown() override {
    g_writePastTheEnd = false;
    g_leaveByteRateZero = false;
    SoundTest::TearDown();
  }
};

TEST_F(XaDecoderQuirks, WhatTheDecoderWritesPastTheTrueEndIsSilenced) {
  const std::string file = XaTone(1000, 1, 44100);  // 2,000 bytes of PCM in a 150 ms buffer
  const std::string pcm = XaDecoded(file);
  CDSBuffer& sound = Sound(File("short.xa", file));
  g_writePastTheEnd = true;
  ASSERT_EQ(sound.LoadXA(), 0) << log_.text();
  g_writePastTheEnd = false;
  const std::string buffer = BufferBytes(sound);
  ASSERT_EQ(buffer.size(), 13230u);
  EXPECT_EQ(buffer.substr(0, 2000), pcm);
  EXPECT_EQ(buffer.find_first_not_of('\0', 2000), std::string::npos)
      << "channels x samples x 2 bytes are the sound; the rest is silence again";
}

TEST_F(XaDecoderQuirks, AMissingByteRateIsWorkedOutBeforeTheBufferIsSized) {
  CDSBuffer& sound = Sound(File("tick.xa", XaTone(441, 2, 44100)));  // 10 ms of CD stereo
  g_leaveByteRateZero = true;
  ASSERT_EQ(sound.LoadXA(), 0) << log_.text();
  EXPECT_EQ(sound.wfxPcm.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(sound.nBufferBytes, 26460u) << "150 ms at 176,400 bytes a second";
}

}  // namespace
