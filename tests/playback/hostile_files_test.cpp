// Sound and image files that a chart pack can carry to exhaust the machine: each ends in a
// bounded load, never a hang or memory past what the files can justify.
#include <gtest/gtest.h>

#include <string>

#include "platform/dsound/dsound_control.h"
#include "tests/gdi32/bmp_builder.h"
#include "tests/playback/playback_rig.h"
#include "tests/support/riff.h"

namespace {

class HostileFiles : public PlaybackRig {};

// The memory a chart takes for a sound or an image is held once however many ids name the file.
TEST_F(HostileFiles, OneFileNamedByManyIdsIsHeldOnce) {
  Write("long.wav", Riff("WAVE", Chunk("fmt ", PcmFormatBody(2, 44100, 16)) + Chunk("data", std::string(1 << 20, 'x'))));
  std::string big = BuildBmp(Picture{1024, 1024, std::vector<std::uint32_t>(1024 * 1024)}, BmpLayout{40, 24});
  Write("zeros.bmp", big);
  std::string chart;
  for (int id = 1; id <= 9; ++id) {
    chart += "#WAV0" + std::to_string(id) + " long.wav\n#BMP0" + std::to_string(id) + " zeros.bmp\n";
  }
  Play(chart + "#00111:01020304050607080900\n");
  ASSERT_NE(screen->ImageInSlot(1), nullptr);
  for (int id = 2; id <= 9; ++id) {
    ASSERT_NE(screen->ImageInSlot(id), nullptr);
    EXPECT_EQ(screen->ImageInSlot(id)->pData, screen->ImageInSlot(1)->pData) << "image " << id << " shares slot 1's";
  }
  const BYTE* first = nullptr;
  DWORD firstBytes = 0;
  ASSERT_EQ(DSoundReadBufferBytes(sound->pBuffer[1]->pDSB, &first, &firstBytes), DS_OK);
  for (int id = 2; id <= 9; ++id) {
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    ASSERT_EQ(DSoundReadBufferBytes(sound->pBuffer[id]->pDSB, &bytes, &size), DS_OK);
    EXPECT_EQ(bytes, first) << "slot " << id << " shares the bytes of slot 1";
    EXPECT_EQ(size, firstBytes);
  }
}

}  // namespace
