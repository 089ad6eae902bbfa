// The event sort: the same order as a stable sort by CompareEvents, also for tables already in measure order.
#include "chart/event_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The radix sort must give exactly the order of a stable comparison sort by CompareEvents.
TEST(EventSort, MatchesAStableSortByCompareEvents) {
  std::mt19937 random(7);
  const int kMeasures[] = {0, 1, 2, 3, 255, 256, 511, 512, 998, 999};
  const int kChannels[] = {0x01, 0x03, 0x04, 0x07, 0x08, 0x11, 0x16, 0x29, 0x49, 0xF04, 0xF07};
  const int kPairCounts[] = {1, 2, 3, 7, 48, 64, 192, 1000};
  for (int round = 0; round < 20; ++round) {
    std::vector<BmsEvent> events(1 + random() % 3000);
    for (BmsEvent& e : events) {
      const int pairs = kPairCounts[random() % std::size(kPairCounts)];
      e.nMeasure = kMeasures[random() % std::size(kMeasures)];
      e.dPos = static_cast<double>(random() % pairs) / pairs;
      e.nChannel = kChannels[random() % std::size(kChannels)];
    }
    std::vector<BmsEvent*> table, expected;
    for (BmsEvent& e : events) table.push_back(&e);
    expected = table;
    std::stable_sort(expected.begin(), expected.end(), [](const BmsEvent* a, const BmsEvent* b) {
      return CBMS::CompareEvents(a, b) < 0;
    });
    ASSERT_TRUE(SortEvents(table.data(), static_cast<int32_t>(table.size())));
    ASSERT_EQ(table, expected) << "round " << round;
  }
}

// Charts are mostly written measure by measure, and a table in measure order is sorted without
// regrouping: it must come out the same, ties included, whether it holds one measure or many.
TEST(EventSort, SortsATableAlreadyInMeasureOrder) {
  std::mt19937 random(11);
  for (const int measures : {1, 2, 40, 1000}) {
    std::vector<BmsEvent> events;
    for (int m = 0; m < measures; ++m) {
      const int pairs = 1 + static_cast<int>(random() % 96);
      for (int n = static_cast<int>(random() % 40); n > 0; --n) {
        BmsEvent e{};
        e.nMeasure = m;
        e.dPos = static_cast<double>(random() % pairs) / pairs;
        e.nChannel = random() % 2 == 0 ? 0x01 : 0x11 + static_cast<int>(random() % 3);
        events.push_back(e);
      }
    }
    std::vector<BmsEvent*> table, expected;
    for (BmsEvent& e : events) table.push_back(&e);
    expected = table;
    std::stable_sort(expected.begin(), expected.end(), [](const BmsEvent* a, const BmsEvent* b) {
      return CBMS::CompareEvents(a, b) < 0;
    });
    ASSERT_TRUE(SortEvents(table.data(), static_cast<int32_t>(table.size())));
    ASSERT_EQ(table, expected) << measures << " measures";
  }
}

}  // namespace
