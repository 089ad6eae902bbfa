// Long sessions that must not grow: a thousand reloads through the open dialog (resident memory
// and open descriptors), and two hours of chart time of looping playback (resident memory).
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/frame_counter.h"
#include "app/main_loop.h"
#include "platform/dsound/dsound_control.h"
#include "platform/user32/user32.h"
#include "tests/app/fake_chooser.h"
#include "tests/app/isolated.h"
#include "tests/app/player_rig.h"

namespace {

constexpr long kGrowthLimitKb = 1024;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer holds freed memory back in quarantine, so resident memory grows with any
// churn; there the runs check memory errors and leaks, and descriptors, but not growth.
constexpr bool kResidentMeasured = false;
#else
constexpr bool kResidentMeasured = true;
#endif

bool Flat(long beforeKb, long afterKb) { return !kResidentMeasured || afterKb - beforeKb <= kGrowthLimitKb; }

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenDescriptors() {
  DIR* fds = opendir("/proc/self/fd");
  int open = 0;
  while (dirent* entry = readdir(fds)) open += entry->d_name[0] != '.';
  closedir(fds);
  return open - 1;  // the listing's own
}

// "<resident kB> <descriptors>" at the tenth reload and at the last, then whether both held.
TEST(LongRun, AThousandReloadsThroughTheOpenDialog) {
  const std::string report = RunIsolated(
      [](std::string& out) {
        PlayerRig rig;
        const std::string song = WriteSoundChart(rig, "song.bme", "#TITLE Loud\n");
        FakeChooser chooser("echo '" + song + "'");
        rig.Start(song);
        long tenthKb = 0;
        int tenthFds = 0;
        for (int reload = 1; reload <= 1000; ++reload) {
          rig.Post(WM_LBUTTONDBLCLK);
          rig.log.clear();  // the test's own collection of the log must not grow either
          if (reload == 10) {
            tenthKb = ResidentKb();
            tenthFds = OpenDescriptors();
          }
        }
        const long lastKb = ResidentKb();
        const int lastFds = OpenDescriptors();
        std::printf("reloads: resident %ld kB after the 10th, %ld kB after the 1000th; %d and %d descriptors\n",
                    tenthKb, lastKb, tenthFds, lastFds);
        std::fflush(stdout);
        out += std::to_string(chooser.Runs()) + (Flat(tenthKb, lastKb) ? " flat" : " grew") +
               (lastFds == tenthFds ? " same descriptors" : " descriptors changed");
      },
      900);
  EXPECT_EQ(report, "1000 flat same descriptors");
}

TEST(LongRun, TwoHoursOfLoopingPlayback) {
  const std::string report = RunIsolated(
      [](std::string& out) {
        constexpr unsigned kFrameMs = 40;
        constexpr unsigned kTwoHoursMs = 2 * 60 * 60 * 1000;
        constexpr std::size_t kMixFrames = 44100 * kFrameMs / 1000;
        PlayerRig rig;
        rig.Start(WriteSoundChart(rig, "song.bme", "#TITLE Loop\n"));
        EnterMainLoop();
        rig.Key(VK_RETURN);  // play
        CFrameCounter counter;
        std::vector<std::int16_t> mixed(kMixFrames * 2);
        long settledKb = 0;
        int restarts = 0;
        for (unsigned t = 0; t < kTwoHoursMs; t += kFrameMs) {
          DrawFrame(&counter);
          DSoundMixOffline(mixed.data(), kMixFrames);
          rig.AdvanceClock(kFrameMs);
          if (PlayerRig::Condition() == "Ended") {  // an author playing it again from the start
            rig.Key(VK_RETURN);
            ++restarts;
          }
          rig.log.clear();
          if (t == 10 * 60 * 1000) settledKb = ResidentKb();
        }
        const long lastKb = ResidentKb();
        std::printf("looping: resident %ld kB after 10 minutes, %ld kB after two hours; %d restarts\n", settledKb,
                    lastKb, restarts);
        std::fflush(stdout);
        out += std::string(restarts > 100 ? "looped" : "did not loop") +
               (Flat(settledKb, lastKb) ? " flat" : " grew");
      },
      1800);
  EXPECT_EQ(report, "looped flat");
}

}  // namespace
