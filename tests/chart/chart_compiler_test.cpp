// The chart compiler: measure starts and durations, tempo changes and event times, sort order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/chart/chart_fixture.h"

namespace {

// Each test feeds a small chart text through ChartFixture, lets Load store the events and Compile
// time them, and then compares the measure table and the event lists with values worked out by
// hand or by a plain reference walk. Times are in milliseconds: measure 0 starts at 1000, and a
// full measure at tempo b lasts 240000 / b. Doubles are compared exactly, so an expected
// expression has to round just as the compiler's own arithmetic does. Compile depends on what Load
// left behind, and the sorted view it leaves is an array of pointers into the stored records.
struct Timed {
  int measure;
  double pos;
  int channel;
  double time;
};

// Reads the list through its sorted pointers, so a wrong order fails as well as a wrong time. The
// size is asserted first because the loop indexes expected by the position in events. A failed
// ASSERT leaves this helper only; the calling test goes on.
void ExpectTimes(const BmsEventList& list, const std::vector<Timed>& expected, const char* what) {
  const std::vector<BmsEvent> events = SortedEvents(list);
  ASSERT_EQ(events.size(), expected.size()) << what;
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].nMeasure, expected[i].measure) << what << " " << i;
    EXPECT_EQ(events[i].dPos, expected[i].pos) << what << " " << i;
    EXPECT_EQ(events[i].nChannel, expected[i].channel) << what << " " << i;
    EXPECT_EQ(events[i].dTime, expected[i].time) << what << " " << i;
  }
}

TEST(ChartCompiler, TimesMeasuresTempoChangesAndEvents) {
  const double m130 = 240000.0 / 130.0;
  // The table holds two measures more than the highest one used, hence three rows for a chart
  // ending in measure 001. In the 120 to 240 BPM case, measure 1 spends 1000 ms on its first half
  // and 500 ms on its second, 1500 in all. Its note at 0.75 comes a quarter of a 1000 ms measure
  // after the change at 4000, so at 4250.
  const struct {
    const char* name;
    std::string text;
    std::vector<BmsMeasure> measures;
    std::vector<Timed> tempo;
    std::vector<Timed> keys;
  } cases[] = {
      {"the default 130 BPM",
       "#00111:01\r\n",
       {{1, 1000, m130}, {1, 1000 + m130, m130}, {1, 1000 + 2 * m130, m130}},
       {},
       {{1, 0, 0x11, 1000 + m130}}},
      {"120 to 240 BPM halfway through a measure",
       CrLf({"#BPM 120", "#00103:00F0", "#00111:00000001", "#00211:01"}),
       {{1, 1000, 2000}, {1, 3000, 1500}, {1, 4500, 1000}, {1, 5500, 1000}},
       {{1, 0.5, 3, 4000}},
       {{1, 0.75, 0x11, 4250}, {2, 0, 0x11, 4500}}},
      {"a half measure",
       CrLf({"#BPM 120", "#00102:0.5", "#00111:0001", "#00211:01"}),
       {{1, 1000, 2000}, {0.5, 3000, 1000}, {1, 4000, 2000}, {1, 6000, 2000}},
       {},
       {{1, 0.5, 0x11, 3500}, {2, 0, 0x11, 4000}}},
      {"a change in an empty measure holds for the later ones",
       CrLf({"#BPM 120", "#00103:F0", "#00211:0001", "#00311:01"}),
       {{1, 1000, 2000}, {1, 3000, 1000}, {1, 4000, 1000}, {1, 5000, 1000}, {1, 6000, 1000}},
       {{1, 0, 3, 3000}},
       {{2, 0.5, 0x11, 4500}, {3, 0, 0x11, 5000}}},
      {"03 and 08 at one position: 03 first, so 08's tempo holds",
       CrLf({"#BPM 120", "#BPM01 60", "#00108:01", "#00103:F0", "#00111:01", "#00211:01"}),
       {{1, 1000, 2000}, {1, 3000, 4000}, {1, 7000, 4000}, {1, 11000, 4000}},
       {{1, 0, 3, 3000}, {1, 0, 8, 3000}},
       {{1, 0, 0x11, 3000}, {2, 0, 0x11, 7000}}},
      {"changes before and after an event in one measure",
       CrLf({"#BPM 120", "#00103:003C0078", "#00111:0001000100", "#00211:01"}),
       // 120 BPM to 0.25, then 60 (4000 ms a measure) to 0.75, then 120.
       {{1, 1000, 2000}, {1, 3000, 500 + 2000 + 500}, {1, 6000, 2000}, {1, 8000, 2000}},
       {{1, 0.25, 3, 3500}, {1, 0.75, 3, 5500}},
       {{1, 0.2, 0x11, 3400}, {1, 0.6, 0x11, 3500 + 0.35 * 4000}, {2, 0, 0x11, 6000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f;
    ASSERT_EQ(f.LoadAndCompile(c.text), 0);
    const CBMS& chart = *f.chart;
    // The loop below indexes c.measures by the chart's own count, so the two have to match before
    // it runs.
    ASSERT_EQ(chart.nMeasures, static_cast<int>(c.measures.size()));
    for (int m = 0; m < chart.nMeasures; ++m) {
      EXPECT_EQ(chart.pMeasures[m].dLength, c.measures[m].dLength) << "measure " << m;
      EXPECT_EQ(chart.pMeasures[m].dStart, c.measures[m].dStart) << "measure " << m;
      EXPECT_EQ(chart.pMeasures[m].dDuration, c.measures[m].dDuration) << "measure " << m;
    }
    ExpectTimes(chart.bpmList, c.tempo, "tempo");
    ExpectTimes(chart.keyList, c.keys, "keys");
  }
}

// Where a change and an event share a position, the change applies first and the event comes
// at the change's own time, to the bit. These positions and tempos are ones where timing the
// event from the measure's start instead rounds differently.
TEST(ChartCompiler, AnEventOnATempoChangeComesAtTheChangesTime) {
  // Six pairs put the change and the note at 1/6, seven put them at 1/7; neither has an exact
  // binary value. F0 is hexadecimal for 240 BPM.
  const struct {
    const char* bpm;
    const char* tempo;
    const char* keys;
  } cases[] = {
      {"#BPM 120", "#00103:00F000000000", "#00111:000100000000"},
      {"#BPM 120", "#00103:00F00000000000", "#00111:00010000000000"},
      {"#BPM 170", "#00103:00F000000000", "#00111:000100000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tempo);
    ChartFixture f;
    ASSERT_EQ(f.LoadAndCompile(CrLf({c.bpm, c.tempo, c.keys, "#00211:01"})), 0);
    const std::vector<BmsEvent> tempo = SortedEvents(f.chart->bpmList);
    const std::vector<BmsEvent> keys = SortedEvents(f.chart->keyList);
    ASSERT_EQ(tempo.size(), 1u);
    // The second note comes from the added measure 002 line, so index 0 is the one that shares the
    // change's position.
    ASSERT_EQ(keys.size(), 2u);
    // Without equal positions the comparison of times would mean nothing, so this is asserted
    // rather than expected.
    ASSERT_EQ(keys[0].dPos, tempo[0].dPos);
    EXPECT_EQ(keys[0].dTime, tempo[0].dTime);
  }
}

TEST(ChartCompiler, SortsByPositionThenChannel) {
  ChartFixture f;
  // With an image in slot 1, id 01 becomes a plain image event on channel 0x04. Slot 2 stays
  // empty, so id 02 becomes a cut, stored as channel 0xF04.
  f.draw->pImage[1] = new CDIB;
  ASSERT_EQ(f.LoadAndCompile(CrLf({"#BPM 120", "#00212:01", "#00211:0101", "#00111:0001",
                                   "#00104:02", "#00104:01", "#00101:0101", "#00101:01"})),
            0);
  const CBMS& c = *f.chart;
  // Channel 12 is written before channel 11 for measure 2, yet 0x11 has to come first at 5000.
  // Measure 1 starts at 3000 and lasts 2000, which puts its note at 0.5 on 4000.
  ExpectTimes(c.keyList,
              {{1, 0.5, 0x11, 4000}, {2, 0, 0x11, 5000}, {2, 0, 0x12, 5000}, {2, 0.5, 0x11, 6000}},
              "keys");
  ExpectTimes(c.bgaList, {{1, 0, 0x04, 3000}, {1, 0, 0xF04, 3000}}, "images: plain before cut");
  const std::vector<BmsEvent> bgm = SortedEvents(c.bgmList);
  ASSERT_EQ(bgm.size(), 3u);
  EXPECT_EQ(bgm[0].dPos, 0.0);
  EXPECT_EQ(bgm[1].dPos, 0.0);
  EXPECT_EQ(bgm[2].dPos, 0.5);
  EXPECT_EQ(StoredEvents(c.bgmList)[0].dPos, 0.0)
      << "records stay in file order; only pointers move";
  EXPECT_EQ(StoredEvents(c.bgmList)[1].dPos, 0.5);
}

// The load keeps each measure's pointers together and closes the gaps that dropped tempo events
// leave; the compiled order must still be exactly a stable sort of the stored records, for a
// chart written out of measure order with drops in every measure.
TEST(ChartCompiler, OrdersAChartOutOfMeasureOrderWithDroppedTempoEvents) {
  ChartFixture f;
  ASSERT_EQ(f.LoadAndCompile(CrLf({"#BPM 120", "#00303:0G7801", "#00111:0101", "#00103:0G0G3C",
                                   "#00203:5A0G", "#00012:0202", "#00303:0G", "#00003:0G10",
                                   "#00311:01000001", "#00103:780G"})),
            0);
  // The reference order starts from the records as they lie in memory and uses the chart's own
  // comparison, so the check rests on the sort being stable and complete, not on what the
  // comparison decides.
  for (const BmsEventList* list : {&f.chart->bpmList, &f.chart->keyList}) {
    std::vector<const BmsEvent*> expected;
    for (int i = 0; i < list->nStored; ++i) expected.push_back(&list->pEvents[i]);
    std::stable_sort(expected.begin(), expected.end(), [](const BmsEvent* a, const BmsEvent* b) {
      return CBMS::CompareEvents(a, b) < 0;
    });
    // Pointers are compared, not values, so two events that compare equal but changed places would
    // fail too.
    const std::vector<const BmsEvent*> sorted(list->ppSorted, list->ppSorted + list->nStored);
    EXPECT_EQ(sorted, expected);
  }
  EXPECT_EQ(f.chart->bpmList.nStored, 6) << "0G reads as tempo 0 and is dropped";
}

// The times of the key events against the walk in event order that takes every change at or
// before each event.
void ExpectTimesOfTheWalkInEventOrder(const CBMS& c) {
  const BmsEventList& changes = c.bpmList;
  ASSERT_GT(changes.nStored, 40);
  double msPerMeasure = 240000.0 / c.dBpm, baseFrac = 0.0, baseTime = 1000.0;
  int32_t next = 0, current = 0;
  for (int32_t i = 0; i < c.keyList.nStored; ++i) {
    const BmsEvent& e = *c.keyList.ppSorted[i];
    if (current < e.nMeasure) {
      baseFrac = 0.0;
      baseTime = c.pMeasures[e.nMeasure].dStart;
    }
    current = e.nMeasure;
    const auto keyOf = [](const BmsEvent& event) { return event.nMeasure + event.dPos; };
    for (; next < changes.nStored && keyOf(*changes.ppSorted[next]) <= keyOf(e); ++next) {
      const BmsEvent& change = *changes.ppSorted[next];
      msPerMeasure = 240000.0 / change.dBpmValue;
      if (change.nMeasure == e.nMeasure) {
        baseFrac = change.dPos;
        baseTime = change.dTime;
      }
    }
    const double expected =
        (msPerMeasure * c.pMeasures[e.nMeasure].dLength) * (e.dPos - baseFrac) + baseTime;
    ASSERT_EQ(e.dTime, expected) << "event " << i << ", measure " << e.nMeasure << " at " << e.dPos;
  }
}

// Events are timed as they are stored, each from its own measure's changes, or by Compile in
// the order their records lie when the load could not; the times must be those of the walk in
// event order, for measures of none, one, a few and many changes (03 and 08 at shared
// positions), with events on and between them, and tempo lines and the #BPM line before and
// after the events they time.
TEST(ChartCompiler, TimesEventsAsTheWalkInEventOrderDoes) {
  std::string text = "#BPM01 91.5\r\n#BPM02 240\r\n#00202:0.75\r\n";
  const char* kTempoLines[] = {"", "#%03d03:00007800", "#%03d03:5A00B4003C00F000",
                               "#%03d03:6E6F70717273747576777879", "#%03d08:010002000100020001"};
  const char* kKeyLines[] = {"#%03d11:0101010101010101010101010101", "#%03d12:01010101010101",
                             "#%03d11:010101", "#%03d16:0001"};
  char line[64];
  for (int m = 0; m < 12; ++m) {
    std::string tempo, keys;
    for (const int t : {m % 5, (m * 3) % 5}) {
      if (t == 0) continue;
      std::snprintf(line, sizeof line, kTempoLines[t], m);
      tempo += std::string(line) + "\r\n";
    }
    for (const char* key : kKeyLines) {
      std::snprintf(line, sizeof line, key, m);
      keys += std::string(line) + "\r\n";
    }
    text += m % 2 == 0 ? tempo + keys : keys + tempo;
  }
  text += "#BPM 133\r\n";
  ChartFixture f;
  ASSERT_EQ(f.LoadAndCompile(text), 0);
  ASSERT_EQ(f.chart->dBpm, 133.0);
  {
    SCOPED_TRACE("timed as stored");
    ExpectTimesOfTheWalkInEventOrder(*f.chart);
  }
  f.chart->bCompiled = false;
  for (int32_t i = 0; i < f.chart->keyList.nStored; ++i) f.chart->keyList.pEvents[i].dTime = 0.0;
  ASSERT_EQ(f.chart->Compile(), 0);
  SCOPED_TRACE("timed by Compile");
  ExpectTimesOfTheWalkInEventOrder(*f.chart);
}

TEST(ChartCompiler, RefusesAChartOfFewerThanThreeMeasures) {
  ChartFixture f;
  // Data in measure 000 alone gives a count of 2, one short of what Compile accepts.
  ASSERT_EQ(f.Load(CrLf({"#00011:0101", "#00003:F0"})), 2);
  EXPECT_EQ(f.chart->Compile(), 1);
  EXPECT_EQ(f.chart->pMeasures, nullptr);
  EXPECT_EQ(f.chart->keyList.pEvents[0].dTime, 0.0) << "nothing is timed";
  // The sorted pointers are already filled by Load, so they can be read even though Compile
  // refused the chart.
  EXPECT_EQ(f.chart->keyList.ppSorted[0], &f.chart->keyList.pEvents[0]);
}

}  // namespace
