// A chart text of any content: loaded, compiled and played for a few hundred milliseconds of
// frames on the virtual clock, with the offline mixer pulled after each frame. A sound and an
// image lie beside the chart, so that its #WAV and #BMP lines can name real files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/dsound/dsound_control.h"
#include "playback/playback_state.h"
#include "tests/playback/playback_harness.h"

namespace {

constexpr int kFrameMilliseconds = 50;
constexpr int kFrames = 8;
constexpr std::size_t kFramesMixed = 44100 * kFrameMilliseconds / 1000;

// 8-bit mono PCM, 16 frames, and a 2 × 2 image of 24-bit pixels.
const char kSound[] =
    "RIFF\x34\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x44\xac\0\0\x01\0\x08\0"
    "data\x10\0\0\0\x80\xc0\xff\xc0\x80\x40\x00\x40\x80\xc0\xff\xc0\x80\x40\x00\x40";
const char kImage[] =
    "BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0"
    "\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0\0\0\xff\0\xff\xff\xff\0\0\0";

PlaybackHarness& Harness() {
  static PlaybackHarness* harness = [] {
    SilenceDebugOutput();
    auto* made = new PlaybackHarness;
    made->Write("a.wav", std::string(kSound, sizeof kSound - 1));
    made->Write("a.bmp", std::string(kImage, sizeof kImage - 1));
    return made;
  }();
  return *harness;
}

void Play(PlaybackHarness& harness) {
  std::vector<std::int16_t> mixed(kFramesMixed * 2);
  int t = harness.chartTimeNow;
  for (int frame = 0; frame < kFrames && g_bPaused == 0; ++frame) {
    t += kFrameMilliseconds;
    harness.Frame(t);
    DSoundMixOffline(mixed.data(), kFramesMixed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PlaybackHarness& harness = Harness();
  if (harness.Start() && harness.LoadChart(std::string(reinterpret_cast<const char*>(data), size))) Play(harness);
  harness.Stop();
  return 0;
}
