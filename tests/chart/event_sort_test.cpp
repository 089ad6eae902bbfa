// The measure sort: the same order as a stable sort by CompareEvents, whether the events are
// sorted by their steps on the measure's grid or by their keys.
#include "chart/loader/event_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Measure {
  std::vector<BmsEvent> events;
  int32_t grid = 0;
};

// A measure written as a chart writes one: lines of the given pair counts, each with a random
// share of its pairs in use, in random channels or, as editors write them, in the order of
// `channels`, a few lines to each.
Measure MakeMeasure(std::mt19937& random, int measure, const std::vector<int>& pairCounts,
                    const std::vector<int>& channels, bool inChannelOrder) {
  Measure made;
  for (size_t line = 0; line < pairCounts.size(); ++line) {
    const int pairs = pairCounts[line];
    const size_t pick = inChannelOrder ? line * channels.size() / pairCounts.size()
                                       : random() % channels.size();
    const int channel = channels[pick];
    bool any = false;
    for (int i = 0; i < pairs; ++i) {
      if (random() % 3 != 0) continue;
      made.events.push_back(BmsEvent{measure, channel, static_cast<double>(i) / pairs, 0.0, {}});
      any = true;
    }
    if (any) made.grid = JoinGrid(made.grid, static_cast<size_t>(pairs));
  }
  return made;
}

// The table as the loader leaves it for the sort: each slot an entry with the event's step on
// the grid (the position times the grid, a whole number up to a rounding far below a half).
std::vector<BmsEvent*> Sorted(std::vector<BmsEvent>& events, bool oneChannel, int32_t grid) {
  std::vector<BmsEvent*> table(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    const uint32_t step = grid > 0 ? static_cast<uint32_t>(events[i].dPos * grid + 0.5) : 0;
    PutSortEntry(&table[i], step, events[i].nChannel, static_cast<int32_t>(i));
  }
  MeasureSorter sorter;
  EXPECT_TRUE(sorter.Reserve(static_cast<int32_t>(table.size())));
  sorter.Sort(table.data(), static_cast<int32_t>(table.size()), events.data(), events[0].nMeasure,
              oneChannel, grid);
  return table;
}

TEST(EventSort, MatchesAStableSortByCompareEvents) {
  struct Case {
    std::vector<int> pairCounts;
    std::vector<int> channels;
    bool inChannelOrder;
  };
  const std::vector<int> kKeys = {0x11, 0x12, 0x13, 0x16, 0x21, 0x29};
  const Case kCases[] = {
      {{64, 64, 64, 64}, {0x01}, false},                              // one grid, one channel
      {{4, 8, 16, 48, 192, 16, 3}, {0x01}, false},                    // thirds among halves
      {{16, 48, 192, 32, 7, 1000}, {0x11, 0x12, 0x16, 0x29}, false},  // key lines, ties
      {{1, 2, 3, 5, 9, 12}, {0x04, 0x07, 0xF04, 0xF07}, false},       // images, plain and cut
      {{1021, 1031, 64}, {0x01, 0x03, 0x08}, false},                  // a grid too fine to join
      {{2000, 3000, 6000}, {0x11, 0x21}, false},                      // long lines
      {std::vector<int>(200, 2), {0x11, 0x12}, false},                // channels changing often
      {std::vector<int>(12, 64), kKeys, true},                        // key lines in order
      {{64, 64, 32, 16, 64, 8, 64}, {0x11, 0x12, 0x13, 0x12}, true},  // one line out of order
  };
  const int kMeasures[] = {0, 1, 255, 512, 999};
  std::mt19937 random(7);
  for (const Case& c : kCases) {
    for (const int m : kMeasures) {
      Measure measure = MakeMeasure(random, m, c.pairCounts, c.channels, c.inChannelOrder);
      if (measure.events.empty()) continue;
      std::vector<BmsEvent*> expected;
      for (BmsEvent& e : measure.events) expected.push_back(&e);
      std::stable_sort(expected.begin(), expected.end(), [](const BmsEvent* a, const BmsEvent* b) {
        return CBMS::CompareEvents(a, b) < 0;
      });
      const bool oneChannel = c.channels.size() == 1;
      EXPECT_EQ(Sorted(measure.events, oneChannel, measure.grid), expected)
          << "grid " << measure.grid << ", measure " << m;
      EXPECT_EQ(Sorted(measure.events, oneChannel, 0), expected) << "by keys, measure " << m;
    }
  }
}

TEST(EventSort, JoinsPairCountsIntoTheirLeastCommonMultiple) {
  struct Case {
    int32_t grid;
    size_t pairs;
    int32_t joined;
  };
  const Case kCases[] = {
      {0, 64, 64},          {64, 64, 64},
      {64, 48, 192},        {192, 16, 192},
      {7, 3, 21},           {1021, 1031, kNoGrid},
      {kNoGrid, 4, kNoGrid}, {0, kFinestGrid + 1u, kNoGrid},
      {kFinestGrid, 2, kFinestGrid},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(JoinGrid(c.grid, c.pairs), c.joined) << c.grid << " and " << c.pairs;
  }
}

}  // namespace
