// Charts of random, often absurd, values played frame by frame: whatever the chart holds, the
// frame update stays inside its lists and the screen and never overflows (the sanitizer build
// checks each frame).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "playback/playback_state.h"
#include "tests/playback/playback_rig.h"

namespace {

// These serve both as tempo header text and as the data of channel 02. They include zero, a
// negative, a non-number and magnitudes from 1e-300 to 1e300.
const char* const kNumbers[] = {"0", "1", "0.001", "1e300", "-5", "999999999999", "0.75", "nan", "1e-300", "64"};
const char* const kChannels[] = {"01", "02", "03", "04", "06", "07", "08", "11", "16", "17", "21", "29", "31", "05"};

std::string RandomChart(std::mt19937& random) {
  // The table comes in by reference because sizeof counts its entries; a decayed pointer would
  // give a wrong count.
  auto pick = [&](auto& table) { return table[random() % (sizeof table / sizeof table[0])]; };
  std::string chart = std::string("#BPM ") + pick(kNumbers) + "\n#BPM01 " + pick(kNumbers) + "\n#PLAYER " +
                      std::to_string(random() % 4) + "\n#BGA01 01 " + std::to_string(int(random())) + " -9 " +
                      std::to_string(int(random())) + " 300 -2147483648 2147483647\n";
  const int lines = 3 + static_cast<int>(random() % 12);
  for (int i = 0; i < lines; ++i) {
    char measure[8];
    std::snprintf(measure, sizeof measure, "%03u", static_cast<unsigned>(random() % 12));
    const std::string channel = pick(kChannels);
    std::string data;
    if (channel == "02") {
      data = pick(kNumbers);
    } else {
      // One to nine pairs. Modulo 18 reaches each character of kDigits but not its terminator; G
      // and Z go beyond hexadecimal.
      for (unsigned pair = 0, pairs = 1 + random() % 9; pair < pairs; ++pair) {
        static const char kDigits[] = "0123456789ABCDEFGZ";
        data += kDigits[random() % 18];
        data += kDigits[random() % 18];
      }
    }
    chart += "#" + std::string(measure) + channel + ":" + data + "\n";
  }
  // Random measures stop at 11, so this event in measure 12 always comes last.
  return chart + "#01205:01\n";
}

class HostileCharts : public PlaybackRig {};

TEST_F(HostileCharts, PlayWithoutFault) {
  // The fixed seed gives the same 150 charts on each run, so a failure can be repeated.
  std::mt19937 random(20261218);
  for (int chartIndex = 0; chartIndex < 150; ++chartIndex) {
    const std::string chart = RandomChart(random);
    SCOPED_TRACE(chart);
    g_fScrollScale = static_cast<float>(1 + random() % 8) / 2;
    ASSERT_TRUE(LoadChart(chart));
    for (int frame = 0, t = 0; frame < 60 && g_bPaused == 0; ++frame) {
      t += static_cast<int>(random() % 4000);
      Frame(t);
    }
    // LoadChart overwrites the chart pointer, so the old chart must be released first. The Start
    // after the last chart leaves TearDown a complete rig.
    Stop();
    ASSERT_TRUE(Start());
  }
}

}  // namespace
