// The play lists: every list copied in time order with rounded times; an empty source.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "chart/timing.h"
#include "tests/chart/chart_fixture.h"

namespace {

// A caller's play list, freed when the test ends.
struct PlayList {
  // The last test frees its list by hand first, so this call must also accept a null pointer with
  // a count of 0.
  ~PlayList() { CBMS::FreePlayList(&records, &count); }
  PlayRecord* records = nullptr;
  int count = 0;
};

// Holds what a PlayRecord should contain, apart from bDone, which must be 0 in each record.
// Targets are compared by address.
struct Expected {
  int measure;
  double pos;
  int channel;
  int time;
  const void* target;
  double value;
};

void ExpectRecords(const PlayList& list, const std::vector<Expected>& expected, const char* what) {
  // A wrong count leaves this helper before the loop can index past the end of expected; the
  // caller still goes on to its next list.
  ASSERT_EQ(list.count, static_cast<int>(expected.size())) << what;
  for (int i = 0; i < list.count; ++i) {
    const PlayRecord& r = list.records[i];
    const Expected& e = expected[i];
    EXPECT_EQ(r.nMeasure, e.measure) << what << " " << i;
    EXPECT_EQ(r.dPos, e.pos) << what << " " << i;
    EXPECT_EQ(r.nChannel, e.channel) << what << " " << i;
    EXPECT_EQ(r.nTime, e.time) << what << " " << i;
    EXPECT_EQ(r.bDone, 0) << what << " " << i;
    EXPECT_EQ(r.pTarget, e.target) << what << " " << i;
    EXPECT_EQ(r.dValue, e.value) << what << " " << i;
  }
}

TEST(PlayLists, CopyEveryListInTimeOrderWithRoundedTimes) {
  ChartFixture f;
  // The image must be in its slot before the chart is compiled, so that object 01 on channel 06
  // has something to point to.
  f.draw->pImage[1] = new CDIB;
  // Measure 2 runs at 96 BPM and is half long: 1250 ms, so pair 16 of its 64 pairs lies
  // 312.5 ms in, at 5312.5 ms.
  ASSERT_EQ(
      f.LoadAndCompile(CrLf({"#BPM 120", "#WAV01 kick.wav", "#BGA02 01 0 0 8 8 0 0", "#00111:01",
                             "#00101:0001", "#00106:0201", "#00203:60", "#00202:0.5",
                             "#00211:" + std::string(32, '0') + "01" + std::string(94, '0')})),
      0);
  const CBMS& c = *f.chart;
  const void* kick = f.sound->pBuffer[1];
  const void* image = f.draw->pImage[1];

  PlayList bgm, bga, key, bpm, bar;
  c.GetBgmPlayList(&bgm.records, &bgm.count);
  c.GetBgaPlayList(&bga.records, &bga.count);
  c.GetKeyPlayList(&key.records, &key.count);
  c.GetBpmPlayList(&bpm.records, &bpm.count);
  c.GetBarPlayList(&bar.records, &bar.count);

  // Measure 1 starts at 3000 ms and lasts 2000 ms at 120 BPM; the second of two pairs lies at 0.5,
  // hence 4000.
  ExpectRecords(bgm, {{1, 0.5, 0x01, 4000, kick, 0}}, "bgm");
  // Object 02 has a #BGA definition, so its record moves to channel 0xF06 and points to that
  // definition; object 01 has none and points to the image itself.
  ExpectRecords(bga, {{1, 0, 0xF06, 3000, &c.bgaDefs[2], 0}, {1, 0.5, 0x06, 4000, image, 0}},
                "bga");
  ExpectRecords(key, {{1, 0, 0x11, 3000, kick, 0}, {2, 0.25, 0x11, 5313, kick, 0}}, "keys");
  // Channel 03 is read as hex, so "60" is 96 BPM. The opening #BPM 120 gives no record.
  ExpectRecords(bpm, {{2, 0, 0x03, 5000, nullptr, 96}}, "tempo");
  // The value is the measure's length factor: half of 2500 ms at 96 BPM puts bar 3 at 5000 + 1250
  // = 6250.
  ExpectRecords(bar,
                {{0, 0, 0, 1000, nullptr, 1},
                 {1, 0, 0, 3000, nullptr, 1},
                 {2, 0, 0, 5000, nullptr, 0.5},
                 {3, 0, 0, 6250, nullptr, 1}},
                "bars: one per measure, the last one empty");
}

TEST(PlayLists, RoundHalvesUp) {
  // Times too large for an int32_t are clamped, and NaN, which fails every ordered comparison,
  // must end at the same limit.
  const struct {
    double ms;
    int32_t rounded;
  } cases[] = {{2846.1538, 2846},
               {1000.5, 1001},
               {1000.4999, 1000},
               {0.5, 1},
               {1e300, INT32_MAX},
               {std::numeric_limits<double>::infinity(), INT32_MAX},
               {std::numeric_limits<double>::quiet_NaN(), INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(RoundTimeMs(c.ms), c.rounded) << c.ms;
}

TEST(PlayLists, AnEmptySourceLeavesTheCallersListAlone) {
  ChartFixture f;
  ASSERT_EQ(f.LoadAndCompile("#00211:01\r\n"), 0);
  // A local record stands in for an existing list: if a call freed or replaced it, the pointer or
  // the count would show it.
  PlayRecord kept{};
  PlayRecord* records = &kept;
  int count = 7;
  f.chart->GetBgmPlayList(&records, &count);
  f.chart->GetBpmPlayList(&records, &count);
  f.chart->GetBgaPlayList(&records, &count);
  EXPECT_EQ(records, &kept);
  EXPECT_EQ(count, 7);
  // The chart does have a key event here, so it is the null list pointer alone that makes the call
  // leave the count as it was.
  f.chart->GetKeyPlayList(nullptr, &count);
  EXPECT_EQ(count, 7);

  PlayList keys;
  f.chart->GetKeyPlayList(&keys.records, &keys.count);
  f.chart->GetKeyPlayList(&keys.records, &keys.count);
  EXPECT_EQ(keys.count, 1) << "a rebuild replaces the list";
  CBMS::FreePlayList(&keys.records, &keys.count);
  EXPECT_EQ(keys.records, nullptr);
  EXPECT_EQ(keys.count, 0);
}

}  // namespace
