// Charts that are malformed, huge or extreme. Each must load (or be refused as unreadable),
// compile or be refused, and never touch memory outside its arrays (run these under the
// sanitizers), and what it does hold must come out right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart/loader/chart_loader.h"
#include "tests/chart/chart_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// The invariants every loaded chart keeps, and, when it compiles, its play lists.
void ExpectConsistent(CBMS& chart) {
  for (const BmsEventList* list :
       {&chart.bgmList, &chart.bpmList, &chart.bgaList, &chart.keyList}) {
    // Stored may be less than counted, since tempo events that read as 0 are dropped. A failed
    // ASSERT leaves this helper, not the calling test.
    ASSERT_LE(list->nStored, list->nCount);
    for (int i = 0; i < list->nStored; ++i) {
      // nMeasure indexes pMeasures once the chart is compiled, so it has to lie below nMeasures.
      ASSERT_GE(list->pEvents[i].nMeasure, 0);
      ASSERT_LT(list->pEvents[i].nMeasure, chart.nMeasures);
    }
  }
  ASSERT_LE(chart.nLengthsStored, chart.nLengths);
  // A refused compile, as for a chart of fewer than three measures, is a valid outcome here and
  // leaves no play lists to check.
  if (chart.Compile() != 0) return;
  using Builder = void (CBMS::*)(PlayRecord**, int*) const;
  // The five builders share one signature, so a member pointer lets a single loop check them all.
  for (Builder build : {&CBMS::GetBgmPlayList, &CBMS::GetBgaPlayList, &CBMS::GetKeyPlayList,
                        &CBMS::GetBpmPlayList, &CBMS::GetBarPlayList}) {
    PlayRecord* records = nullptr;
    int count = 0;
    (chart.*build)(&records, &count);
    // Starting at 1 lets empty and one-record lists pass without a comparison. Equal times are
    // allowed.
    for (int i = 1; i < count; ++i) {
      ASSERT_LE(records[i - 1].nTime, records[i].nTime) << "time order";
    }
    // The caller owns the built array and gives it back through the same pointer and count.
    CBMS::FreePlayList(&records, &count);
  }
}

TEST(ChartBadInput, RandomBytesAndRandomLines) {
  // The fixed seed yields the same texts on every run, so a failing round number can be
  // reproduced.
  std::mt19937 random(20240601);
  const std::string alphabet = "#0123456789:_ \t\r\n\0ABCDEFGZabz.-+eWAVBMPGTIL\x81\x5C\xFF";
  for (int round = 0; round < 400; ++round) {
    // Sizes run from 0 to 2999, so an empty file is possible.
    const size_t size = random() % 3000;
    std::string text(size, '\0');
    const bool chartLike = round % 2 == 0;
    for (char& c : text) {
      c = chartLike ? alphabet[random() % alphabet.size()] : static_cast<char>(random() % 256);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ChartFixture f;
    // The measure count is the highest used measure plus 2, and a text without usable lines must
    // still give at least 2.
    ASSERT_GE(f.Load(text), 2);
    ExpectConsistent(*f.chart);
  }
}

TEST(ChartBadInput, AHundredThousandCharacterLineKeepsEveryPair) {
  std::string pairs;
  // Every second pair is a rest, so 50,000 pairs hold 25,000 events. The second event sits at pair
  // 2 and the last at pair 49,998.
  for (int i = 0; i < 50000; ++i) pairs += (i % 2 == 0) ? "01" : "00";
  const std::string title(100000, 't');
  ChartFixture f;
  ASSERT_EQ(f.Load(CrLf({"#TITLE " + title, "#WAV02 " + title, "#00111:" + pairs})), 3);
  EXPECT_EQ(std::string(f.chart->pszTitle), title);
  // A path too long for its slot leaves the slot empty instead of cut short, while the equally
  // long title is kept whole.
  EXPECT_STREQ(f.chart->szWavPath[2], "");
  const std::vector<BmsEvent> keys = StoredEvents(f.chart->keyList);
  ASSERT_EQ(keys.size(), 25000u);
  EXPECT_EQ(keys[1].dPos, 2.0 / 50000);
  EXPECT_EQ(keys.back().dPos, 49998.0 / 50000);
  ExpectConsistent(*f.chart);
}

TEST(ChartBadInput, AMillionEvents) {
  std::string text;
  std::string line(2000, '0');
  // Setting each odd digit makes 1,000 pairs of "01" per line, and 1,000 lines give the million
  // events.
  for (int i = 0; i < 1000; ++i) line[2 * i + 1] = '1';
  char head[16];
  for (int m = 0; m < 1000; ++m) {
    std::snprintf(head, sizeof head, "#%03d11:", m);
    text += head + line + "\r\n";
  }
  ChartFixture f;
  ASSERT_EQ(f.Load(text), 1001);
  ASSERT_EQ(f.chart->keyList.nStored, 1000000);
  ASSERT_EQ(f.chart->Compile(), 0);
  const BmsEvent& last = *f.chart->keyList.ppSorted[999999];
  EXPECT_EQ(last.nMeasure, 999);
  // Charts begin at 1000 ms, and a measure at the default 130 BPM lasts 240000 / 130 ms. The last
  // event, pair 999 of 1,000 in measure 999, comes at about 1,847,152 ms.
  const double expected = 1000 + (999 + 0.999) * 240000.0 / 130;
  EXPECT_NEAR(last.dTime, expected, 1e-9 * expected);
}

// The budget holds the events' records and pointers, the measure lengths and the stops; a chart
// just past it is refused however it is read, and one just within it loads.
TEST(ChartBadInput, EventsPastTheBudgetAreRefused) {
  constexpr int kEvents = 3000;
  std::string keys;
  for (int i = 0; i < kEvents; ++i) keys += "01";
  ChartFixture f;
  f.path = f.dir.Write("chart.bme", CrLf({"#STOP01 96", "#00102:0.5", "#00109:01", "#00111:" + keys})).string();
  // The exact need: a record and a pointer per key event, one length for the #00102 line and one
  // stop for the #00109 pair. One byte less must be refused.
  const size_t needed = kEvents * (sizeof(BmsEvent) + sizeof(BmsEvent*)) + sizeof(BmsMeasureLength) + sizeof(BmsStop);
  struct Case {
    // With 64-byte pieces the key line spans many pieces, so the refusal is also checked when the
    // count builds up piece by piece.
    size_t pieceBytes;
    uint64_t budget;
    bool loads;
  } const kCases[] = {
      {kChartPieceBytes, needed, true},
      {kChartPieceBytes, needed - 1, false},
      {64, needed - 1, false},
      {kChartPieceBytes, 1 << 20, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.pieceBytes) + " " + std::to_string(c.budget));
    ChartLoadLimits limits;
    limits.pieceBytes = c.pieceBytes;
    limits.eventBytes = c.budget;
    LogCapture log;
    // The same chart object is loaded each time, so the first refusal also has to clear what the
    // successful load before it left.
    const int measures = ChartLoader(*f.chart, limits).Load(f.path.c_str(), 0);
    if (c.loads) {
      EXPECT_EQ(measures, 3);
      EXPECT_EQ(f.chart->keyList.nStored, kEvents);
      continue;
    }
    EXPECT_EQ(measures, 0);
    EXPECT_EQ(f.chart->keyList.nCount, 0) << "nothing of the refused chart is kept";
    // The message gives whole MiB rounded down. The refused budgets lie below 1 MiB, since the
    // last case loads with exactly that, so it says 0.
    EXPECT_EQ(log.text(), "CBMS::Load " + f.path + " refused: its events would take more than " +
                              std::to_string(c.budget >> 20) + " MiB (VELMORA_EVENT_BUDGET_MB)\n" +
                              "CBMS::Load -> LoadError=" + f.path + "\n");
  }
}

TEST(ChartBadInput, EventBudgetFromTheEnvironment) {
  EXPECT_EQ(ChartLoadLimits().eventBytes, kDefaultEventBudgetMiB << 20);
  const struct {
    const char* value;
    uint64_t bytes;
  } kCases[] = {{"1", 1 << 20}, {"300", 300ull << 20}, {"0", kDefaultEventBudgetMiB << 20},
                {"lots", kDefaultEventBudgetMiB << 20}};
  for (const auto& c : kCases) {
    // The limits read the variable when constructed, so a new object is made per value. Zero and
    // text that is no number both fall back to the default; zero does not mean unlimited.
    setenv("VELMORA_EVENT_BUDGET_MB", c.value, 1);
    EXPECT_EQ(ChartLoadLimits().eventBytes, c.bytes) << c.value;
  }
  // Keeps the last value from reaching later tests in the same process.
  unsetenv("VELMORA_EVENT_BUDGET_MB");
}

TEST(ChartBadInput, IdsAndNumbersOutOfEveryRange) {
  ChartFixture f;
  ASSERT_GT(f.Load(CrLf({"#PLAYER \xFF", "#RANK ~", "#TOTAL 99999999999999999999",
                         "#PLAYLEVEL -99999999999999999999", "#VOLWAV 1e9",
                         "#BGA01 02 -2147483648 -99999999999 2147483647 99999999999 99999999999 -1",
                         "#BGA02 03 2147483647 2147483647 2147483647 2147483647 0 0", "#BPM 1e-300",
                         "#BPMZZ 1e300", "#00102:1e300", "#00208:ZZ", "#00311:zzZZ", "#99999:01",
                         "#00103:FF", "#00104:ZZ", "#00101:!!"})),
            0);
  const CBMS& c = *f.chart;
  EXPECT_EQ(c.nPlayer, -49) << "0xFF as a signed byte, less '0'";
  // Any byte is taken as a digit less '0': '~' is 126, so the rank becomes 78.
  EXPECT_EQ(c.nRank, '~' - '0');
  // Values too large for 32 bits stop at the limit instead of wrapping around.
  EXPECT_EQ(c.nTotal, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(c.nPlayLevel, std::numeric_limits<int32_t>::min());
  // Reading stops at the 'e', which leaves 1.
  EXPECT_EQ(c.nVolWav, 1);
  const BgaDef& a = c.bgaDefs[1];
  // Negative source corners become 0 and this oversized rectangle ends at 256, while the
  // destination keeps its saturated value. #BGA02, whose edges are equal, keeps the large edge, so
  // 256 is no general ceiling for a coordinate.
  EXPECT_EQ(std::vector<int>({a.nSrcLeft, a.nSrcTop, a.nSrcRight, a.nSrcBottom, a.nDstX, a.nDstY}),
            std::vector<int>({0, 0, 256, 256, std::numeric_limits<int32_t>::max(), -1}));
  EXPECT_EQ(c.bgaDefs[2].nSrcRight, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(c.dBpm, 1e-300) << "tiny but its measures are still finite";
  EXPECT_EQ(c.nMeasures, 1001);
  EXPECT_EQ(c.bgmList.nStored, 0) << "!! is id 0";
  ExpectConsistent(*f.chart);
  // ExpectConsistent returns quietly when a compile is refused; this shows that the chart really
  // compiled.
  ASSERT_NE(f.chart->pMeasures, nullptr);
  PlayRecord* bars = nullptr;
  int count = 0;
  f.chart->GetBarPlayList(&bars, &count);
  // At 1e-300 BPM measure 0 lasts 2.4e305 ms, finite as a double but far beyond an int32.
  EXPECT_EQ(bars[1].nTime, std::numeric_limits<int32_t>::max()) << "times beyond int32 saturate";
  CBMS::FreePlayList(&bars, &count);
}

TEST(ChartBadInput, TruncatedLastLines) {
  const struct {
    std::string text;
    // Measure 1 gives two keys; the third counts when the last line holds a whole pair. A lone
    // digit adds nothing.
    int keys;
  } cases[] = {
      {"#00111:0101\r\n#00211:01", 3},
      {"#00111:0101\r\n#00211:0", 2},
      {"#00111:0101\r\n#00211:", 2},
      {"#00111:0101\r\n#002", 2},
      {"#00111:0101\r", 2},
      {std::string("#00111:0101\r\n#00211:01\0\0", 25), 3},
  };
  for (const auto& c : cases) {
    ChartFixture f;
    ASSERT_GE(f.Load(c.text), 3) << c.text;
    EXPECT_EQ(f.chart->keyList.nStored, c.keys) << c.text;
    ExpectConsistent(*f.chart);
  }
}

// 1,000 measures with data on 20 channels. Every tempo event of a measure sets the same tempo,
// so each measure runs at one tempo throughout and every event lies at start + pos x duration.
TEST(ChartBadInput, AThousandDenseMeasuresOnTwentyChannels) {
  const int kChannels[] = {0x01, 0x03, 0x04, 0x06, 0x07, 0x08, 0x11, 0x12, 0x13, 0x14,
                           0x15, 0x16, 0x17, 0x18, 0x19, 0x21, 0x22, 0x23, 0x24};  // and 02
  // From 96 to 208 BPM in steps of 16. Each value fits two hex digits, so channel 03 can spell it
  // directly, and #BPMB1 to #BPMB8 define the same tempos for channel 08.
  const auto bpmOf = [](int m) { return 0x60 + (m % 8) * 0x10; };
  const auto lengthOf = [](int m) { return m % 5 == 0 ? 0.75 : m % 5 == 1 ? 1.25 : 1.0; };
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  std::string text;
  for (int k = 0; k < 8; ++k)
    text += "#BPMB" + std::to_string(k + 1) + " " + std::to_string(bpmOf(k)) + "\r\n";
  int expectedEvents = 0;
  char head[16];
  for (int m = 0; m < 1000; ++m) {
    std::snprintf(head, sizeof head, "#%03d02:", m);
    text += head + std::to_string(lengthOf(m)) + "\r\n";
    for (int channel : kChannels) {
      std::snprintf(head, sizeof head, "#%03d%02X:", m, channel);
      std::string data;
      for (int i = 0; i < 48; ++i) {
        // "00" is a rest and is not counted as an event.
        char pair[3] = {'0', '0', '\0'};
        if (channel == 0x03) {
          std::snprintf(pair, sizeof pair, "%02X", bpmOf(m));
        } else if (channel == 0x08) {
          pair[0] = 'B';
          // Measure 9 gives B2, which is 112 BPM, the same as its 03 events.
          pair[1] = static_cast<char>('1' + m % 8);
        } else if ((i + m + channel) % 3 == 0) {
          // The result lies between 1 and 1295, which is ZZ in base 36, so a chosen pair is not
          // "00" and both digits stay inside the table.
          const int id = 1 + (i * 37 + m * 11 + channel) % 1295;
          pair[0] = digits[id / 36];
          pair[1] = digits[id % 36];
        }
        if (pair[0] != '0' || pair[1] != '0') ++expectedEvents;
        data += pair;
      }
      text += head + data + "\r\n";
    }
  }

  ChartFixture f;
  ASSERT_EQ(f.Load(text), 1001);
  CBMS& c = *f.chart;
  EXPECT_EQ(c.bgmList.nStored + c.bpmList.nStored + c.bgaList.nStored + c.keyList.nStored,
            expectedEvents);
  // 48 pairs on each of channels 03 and 08 in every measure, none of them a rest.
  EXPECT_EQ(c.bpmList.nStored, 1000 * 48 * 2);
  ASSERT_EQ(c.Compile(), 0);

  std::vector<double> start(1001), duration(1001);
  double t = 1000.0;
  for (int m = 0; m <= 1000; ++m) {
    // The empty measure after the last keeps the tempo of measure 999, 208 BPM; bpmOf(1000) would
    // give 96.
    const int tempoMeasure = m < 1000 ? m : 999;
    start[m] = t;
    // Four beats at one BPM take 240000 ms. Measure 0 lasts 0.75 * 240000 / 96 = 1875 ms, so
    // measure 1 starts at 2875.
    duration[m] = (m < 1000 ? lengthOf(m) : 1.0) * 240000.0 / bpmOf(tempoMeasure);
    t += duration[m];
  }
  for (int m = 0; m <= 1000; ++m) {
    ASSERT_NEAR(c.pMeasures[m].dStart, start[m], 1e-9 * start[m]) << "measure " << m;
    ASSERT_NEAR(c.pMeasures[m].dDuration, duration[m], 1e-9 * duration[m]) << "measure " << m;
  }
  for (const BmsEventList* list : {&c.bgmList, &c.bpmList, &c.bgaList, &c.keyList}) {
    for (int i = 0; i < list->nStored; ++i) {
      const BmsEvent& e = *list->ppSorted[i];
      // Holds because a change to the tempo already in force shifts nothing. The tolerance is
      // relative, to leave room for rounding over the many tempo segments.
      const double expected = start[e.nMeasure] + e.dPos * duration[e.nMeasure];
      ASSERT_NEAR(e.dTime, expected, 1e-9 * expected)
          << "event " << i << " of channel " << e.nChannel;
      // Neighbours in order are enough to show that the whole list is sorted; 0 allows events with
      // equal keys.
      if (i > 0) {
        ASSERT_LE(CBMS::CompareEvents(list->ppSorted[i - 1], &e), 0) << "sorted";
      }
    }
  }
  ExpectConsistent(c);
}

}  // namespace
