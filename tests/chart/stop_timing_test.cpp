// Stops (#STOPxx and channel 09): the case table, and the times of generated charts with stops,
// tempo changes and measure lengths against a reference timing of this test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "chart/play_records.h"
#include "tests/chart/chart_fixture.h"

namespace {

struct KeyTime {
  int measure;
  double pos;
  double time;
};

struct StopCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<double> measureStarts;   // of every measure
  std::vector<BmsStop> stops;          // in position order, timed
  std::vector<KeyTime> keys;           // in time order
};

// At 120 BPM a whole note (a 4/4 measure) lasts 2000 ms, so 192nds of one last 2000 / 192 ms.
TEST(ChartStops, StopTheClockAtTheirPositionForTheirLength) {
  const double q = 2000.0 / 192.0;
  const std::vector<StopCase> cases = {
      {"mid-measure: what follows comes 96/192 later",
       {"#BPM 120", "#STOP01 96", "#00109:0001", "#00111:01010101", "#00211:01"},
       {1000, 3000, 6000, 8000},
       {{1, 0.5, 96, 4000, 1000}},
       {{1, 0, 3000}, {1, 0.25, 3500}, {1, 0.5, 4000}, {1, 0.75, 5500}, {2, 0, 6000}}},
      {"on a measure line: the bar and its notes come before it",
       {"#BPM 120", "#STOP01 192", "#00209:01", "#00211:01", "#00111:0001"},
       {1000, 3000, 5000, 9000},
       {{2, 0, 192, 5000, 2000}},
       {{1, 0.5, 4000}, {2, 0, 5000}}},
      {"at a tempo change: the stop lasts at the new tempo",
       {"#BPM 120", "#STOP0Z 48", "#00103:00F0", "#00109:000Z", "#00111:00000001"},
       {1000, 3000, 4750},
       {{1, 0.5, 48, 4000, 250}},
       {{1, 0.75, 4500}}},
      {"two stops at one position add up",
       {"#BPM 120", "#STOP01 24", "#STOP02 72", "#00109:0001", "#00109:0002", "#00211:01"},
       {1000, 3000, 6000, 8000},
       {{1, 0.5, 24, 4000, 24 * q}, {1, 0.5, 72, 4000 + 24 * q, 72 * q}},
       {{2, 0, 6000}}},
      {"a half measure still stops for 192nds of a whole note",
       {"#BPM 120", "#STOPAA 192", "#00102:0.5", "#00109:AA", "#00111:0001", "#00211:01"},
       {1000, 3000, 6000, 8000},
       {{1, 0, 192, 3000, 2000}},
       {{1, 0.5, 5500}, {2, 0, 6000}}},
      {"a definition after its channel line still counts; lowercase ids",
       {"#BPM 120", "#00109:0b", "#STOP0B 192", "#00211:01"},
       {1000, 3000, 7000, 9000},
       {{1, 0, 192, 3000, 2000}},
       {{2, 0, 7000}}},
      {"ids without a usable #STOP stop nothing",
       {"#BPM 120", "#STOP01 0", "#STOP02 -5", "#STOP03 x", "#STOP00 96", "#STOP04", "#STOP05x96",
        "#00109:0102030405000600", "#00211:01"},
       {1000, 3000, 5000, 7000},
       {},
       {{2, 0, 5000}}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f;
    ASSERT_EQ(f.LoadAndCompile(CrLf(c.lines)), 0);
    const CBMS& chart = *f.chart;
    ASSERT_EQ(static_cast<size_t>(chart.nMeasures), c.measureStarts.size());
    for (size_t m = 0; m < c.measureStarts.size(); ++m) {
      EXPECT_DOUBLE_EQ(chart.pMeasures[m].dStart, c.measureStarts[m]) << "measure " << m;
    }
    ASSERT_EQ(chart.nStopsStored, static_cast<int>(c.stops.size()));
    for (size_t i = 0; i < c.stops.size(); ++i) {
      EXPECT_EQ(chart.pStops[i].nMeasure, c.stops[i].nMeasure) << i;
      EXPECT_EQ(chart.pStops[i].dPos, c.stops[i].dPos) << i;
      EXPECT_EQ(chart.pStops[i].dLength, c.stops[i].dLength) << i;
      EXPECT_DOUBLE_EQ(chart.pStops[i].dTime, c.stops[i].dTime) << i;
      EXPECT_DOUBLE_EQ(chart.pStops[i].dDuration, c.stops[i].dDuration) << i;
    }
    const std::vector<BmsEvent> keys = SortedEvents(chart.keyList);
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].nMeasure, c.keys[i].measure) << i;
      EXPECT_EQ(keys[i].dPos, c.keys[i].pos) << i;
      EXPECT_DOUBLE_EQ(keys[i].dTime, c.keys[i].time) << i;
    }
  }
}

// The stop list: channel 9, each stop's length in whole milliseconds from its rounded start to
// its rounded end.
TEST(ChartStops, BuildAPlayListOfStops) {
  ChartFixture f;
  ASSERT_EQ(f.LoadAndCompile(CrLf({"#BPM 130", "#STOP01 1", "#00109:0001", "#00211:01"})), 0);
  PlayRecord* list = nullptr;
  int count = 0;
  f.chart->GetStopPlayList(&list, &count);
  ASSERT_EQ(count, 1);
  const double start = 1000 + 1.5 * 240000.0 / 130;
  const double end = start + 240000.0 / 130 / 192;
  EXPECT_EQ(list[0].nChannel, 9);
  EXPECT_EQ(list[0].nTime, RoundTimeMs(start));
  EXPECT_EQ(list[0].dValue, RoundTimeMs(end) - RoundTimeMs(start));
  EXPECT_EQ(list[0].pTarget, nullptr);
  CBMS::FreePlayList(&list, &count);
  ChartFixture none;
  ASSERT_EQ(none.LoadAndCompile(CrLf({"#00109:01", "#00211:01"})), 0);
  none.chart->GetStopPlayList(&list, &count);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(count, 0);
}

// ----- a reference timing written from the command references -----
//
// A chart described as data: its measure lengths, tempo changes, stops and notes. The reference
// walks the whole chart as one line of whole notes: each measure m starts at the sum of the
// lengths before it; time runs at 240000 / BPM ms per whole note; a tempo change applies from
// its position on, a stop at a position holds the clock for length / 192 whole notes at the
// tempo then in force, after every event at that position.
struct Point {
  int measure;
  int index;  // of `of` pairs
  int of;
  bool operator<(const Point& o) const {
    // Exact: cross-multiplied fractions.
    if (measure != o.measure) return measure < o.measure;
    return static_cast<long long>(index) * o.of < static_cast<long long>(o.index) * of;
  }
  bool operator==(const Point& o) const { return !(*this < o) && !(o < *this); }
  double pos() const { return static_cast<double>(index) / of; }
};

struct Tempo {
  Point at;
  int bpm;
  bool fromTable;
};

struct Stop {
  Point at;
  int length;  // 192nds
};

struct Described {
  int bpm;
  std::vector<double> lengths;  // per measure, 1.0 where not set
  std::vector<Tempo> tempos;
  std::vector<Stop> stops;
  std::vector<Point> notes;
};

double WholeNotesAt(const Described& d, const Point& p) {
  double at = 0;
  for (int m = 0; m < p.measure; ++m) at += d.lengths[m];
  return at + d.lengths[p.measure] * p.pos();
}

double ReferenceTime(const Described& d, const Point& x) {
  struct Mark {
    Point at;
    bool stop;
    double value;  // BPM or 192nds
  };
  std::vector<Mark> marks;
  for (const Tempo& t : d.tempos) marks.push_back({t.at, false, double(t.bpm)});
  for (const Stop& s : d.stops) marks.push_back({s.at, true, double(s.length)});
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
    if (!(a.at == b.at)) return a.at < b.at;
    return !a.stop && b.stop;  // a tempo change before a stop at one position
  });
  double t = 1000, bpm = d.bpm, from = 0;
  for (const Mark& mark : marks) {
    if (x < mark.at || (mark.stop && mark.at == x)) break;
    const double at = WholeNotesAt(d, mark.at);
    t += (at - from) * 240000.0 / bpm;
    from = at;
    if (mark.stop) {
      t += mark.value / 192.0 * 240000.0 / bpm;
    } else {
      bpm = mark.value;
    }
  }
  return t + (WholeNotesAt(d, x) - from) * 240000.0 / bpm;
}

// Pairs of one channel line of `of` pairs with `id` at the given indices.
std::string Line(int measure, int channel, int of, const std::vector<std::pair<int, std::string>>& ids) {
  std::string data(2 * of, '0');
  for (const auto& [index, id] : ids) data.replace(2 * index, 2, id);
  char head[16];
  std::snprintf(head, sizeof head, "#%03d%02d:", measure, channel);
  return head + data;
}

std::string Hex(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

std::string Base36(int value) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return std::string{digits[value / 36], digits[value % 36]};
}

std::string ChartText(const Described& d) {
  std::vector<std::string> lines = {"#BPM " + std::to_string(d.bpm)};
  for (size_t m = 0; m < d.lengths.size(); ++m) {
    if (d.lengths[m] != 1.0) lines.push_back(Line(int(m), 2, 0, {}) + std::to_string(d.lengths[m]));
  }
  int id = 1;
  for (const Tempo& t : d.tempos) {
    if (t.fromTable) {
      lines.push_back("#BPM" + Base36(id) + " " + std::to_string(t.bpm));
      lines.push_back(Line(t.at.measure, 8, t.at.of, {{t.at.index, Base36(id++)}}));
    } else {
      lines.push_back(Line(t.at.measure, 3, t.at.of, {{t.at.index, Hex(t.bpm)}}));
    }
  }
  for (const Stop& s : d.stops) {
    lines.push_back("#STOP" + Base36(id) + " " + std::to_string(s.length));
    lines.push_back(Line(s.at.measure, 9, s.at.of, {{s.at.index, Base36(id++)}}));
  }
  for (const Point& n : d.notes) lines.push_back(Line(n.measure, 11, n.of, {{n.index, "01"}}));
  return CrLf(lines);
}

Described Generate(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  const int grids[] = {1, 2, 3, 4, 6, 8, 12, 16, 48, 192};
  auto point = [&](int measures) {
    const int of = grids[pick(0, 9)];
    return Point{pick(0, measures - 1), pick(0, of - 1), of};
  };
  Described d;
  d.bpm = pick(60, 240);
  const int measures = pick(3, 24);
  d.lengths.assign(measures + 1, 1.0);
  for (int m = 0; m < measures; ++m) {
    if (pick(0, 4) == 0) d.lengths[m] = std::vector<double>{0.25, 0.5, 0.75, 1.5, 2}[pick(0, 4)];
  }
  for (int i = pick(0, 12); i > 0; --i) d.tempos.push_back({point(measures), pick(30, 255), pick(0, 1) == 1});
  for (int i = pick(1, 12); i > 0; --i) d.stops.push_back({point(measures), pick(1, 384)});
  // Notes on every mark's position, and between them.
  for (const Tempo& t : d.tempos) d.notes.push_back(t.at);
  for (const Stop& s : d.stops) d.notes.push_back(s.at);
  for (int i = pick(5, 40); i > 0; --i) d.notes.push_back(point(measures));
  d.notes.push_back({measures, 0, 1});
  return d;
}

TEST(ChartStops, TimesAgreeWithAReferenceTimingOnGeneratedCharts) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Described d = Generate(seed);
    // Two tempo changes at one position of one channel would overwrite each other's pair.
    std::sort(d.tempos.begin(), d.tempos.end(), [](const Tempo& a, const Tempo& b) { return a.at < b.at; });
    d.tempos.erase(std::unique(d.tempos.begin(), d.tempos.end(),
                               [](const Tempo& a, const Tempo& b) { return a.at == b.at; }),
                   d.tempos.end());
    ChartFixture f;
    ASSERT_EQ(f.LoadAndCompile(ChartText(d)), 0);
    const CBMS& chart = *f.chart;
    for (int m = 0; m < chart.nMeasures - 1; ++m) {
      const double reference = ReferenceTime(d, {m, 0, 1});
      EXPECT_NEAR(chart.pMeasures[m].dStart, reference, 1e-6 * reference) << "measure " << m;
    }
    std::vector<double> expected;
    for (const Point& n : d.notes) expected.push_back(ReferenceTime(d, n));
    std::sort(expected.begin(), expected.end());
    const std::vector<BmsEvent> keys = SortedEvents(chart.keyList);
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_NEAR(keys[i].dTime, expected[i], 1e-6 * expected[i]) << i;
    }
  }
}

}  // namespace
