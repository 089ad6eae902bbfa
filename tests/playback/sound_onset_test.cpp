// A chart played through the frame update on the virtual clock, its sound pulled from the
// offline mixer between frames: every note must be heard within one frame of its time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/dsound/dsound_control.h"
#include "playback/playback_state.h"
#include "tests/playback/playback_rig.h"
#include "tests/support/riff.h"

namespace {

constexpr int kFrameMs = 10;
constexpr int kOutputRate = 44100;
constexpr int kMixFramesPerFrame = kOutputRate * kFrameMs / 1000;  // 441
constexpr int kClickMs = 30;
constexpr int kAudible = 1000;

// 30 ms of a loud 16-bit mono square wave, starting at full level on its first sample.
std::string Click(int periodSamples) {
  std::string samples;
  for (int i = 0; i < 44100 * kClickMs / 1000; ++i) {
    const std::int16_t v = (i / (periodSamples / 2)) % 2 == 0 ? 12000 : -12000;
    samples += Le16(static_cast<std::uint16_t>(v));
  }
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 44100, 16)) + Chunk("data", samples));
}

// Chart times (ms) at which sound starts after at least 50 ms of silence.
std::vector<double> Onsets(const std::vector<std::int16_t>& stereo, int startMs) {
  std::vector<double> onsets;
  constexpr int kGapFrames = kOutputRate * 50 / 1000;
  int silentFrames = kGapFrames;
  for (std::size_t frame = 0; frame < stereo.size() / 2; ++frame) {
    const bool loud = std::abs(stereo[frame * 2]) > kAudible || std::abs(stereo[frame * 2 + 1]) > kAudible;
    if (loud && silentFrames >= kGapFrames) onsets.push_back(startMs + frame * 1000.0 / kOutputRate);
    silentFrames = loud ? 0 : silentFrames + 1;
  }
  return onsets;
}

class SoundOnsets : public PlaybackRig {
 protected:
  // Plays frame by frame from chart time startMs to endMs, mixing a frame's sound after each;
  // the onsets heard.
  std::vector<double> PlayAndListen(int startMs, int endMs) {
    std::vector<std::int16_t> mix;
    std::vector<std::int16_t> block(static_cast<std::size_t>(kMixFramesPerFrame) * 2);
    for (int t = startMs; t < endMs; t += kFrameMs) {
      Frame(t);
      EXPECT_EQ(DSoundMixOffline(block.data(), block.size() / 2), block.size() / 2);
      mix.insert(mix.end(), block.begin(), block.end());
    }
    return Onsets(mix, startMs);
  }
};

TEST_F(SoundOnsets, EveryNoteSoundsWithinOneFrameOfItsTime) {
  Write("a.wav", Click(40));
  Write("b.wav", Click(60));
  Write("c.wav", Click(80));
  Play("#BPM 150\n#WAV01 a.wav\n#WAV02 b.wav\n#WAV03 c.wav\n"
       "#00111:0102\n#00113:00000003\n#00101:000001\n#00201:03\n#00216:0001\n#00305:01\n");

  std::vector<int> expected;
  for (const PlayRecord* list : {g_pKeyList, g_pBgmList}) {
    const int count = list == g_pKeyList ? g_nKeyCount : g_nBgmCount;
    for (int i = 0; i < count; ++i) expected.push_back(list[i].nTime);
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), 6u);

  const std::vector<double> heard = PlayAndListen(0, g_pBarList[3].nTime);
  ASSERT_EQ(heard.size(), expected.size());
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_GE(heard[i], expected[i]) << "note " << i << " is heard before its time";
    EXPECT_LE(heard[i], expected[i] + kFrameMs) << "note " << i << " is heard more than a frame late";
  }
}

// A long note sounds once, at its head: neither a 5x tail's sound nor an #LNOBJ tail's plays.
TEST_F(SoundOnsets, ALongNoteSoundsOnlyAtItsHead) {
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) Write(name, Click(40));
  Play("#BPM 150\n#WAV01 a.wav\n#WAV02 b.wav\n#WAV03 c.wav\n#WAVZZ d.wav\n#LNOBJ ZZ\n"
       "#00151:0102\n#00212:03ZZ\n#00301:01\n");
  ASSERT_EQ(g_nLongCount, 4);
  const std::vector<double> heard = PlayAndListen(0, g_pBarList[3].nTime + 100);
  const int expected[] = {g_pLongList[0].nTime, g_pLongList[2].nTime, g_pBarList[3].nTime};
  ASSERT_EQ(heard.size(), 3u) << "the two heads and the background sound, nothing else";
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_GE(heard[i], expected[i]) << i;
    EXPECT_LE(heard[i], expected[i] + kFrameMs) << i;
  }
}

}  // namespace
