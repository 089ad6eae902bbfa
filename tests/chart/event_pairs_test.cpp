// The events of a run of pairs: every form finds the pairs that hold an id other than 00 and
// packs their characters in pair order, writing nothing past the run's room; a line is kept
// run by run.
#include "chart/loader/event_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "chart/text_helpers.h"

namespace {

using KeepForm = uint64_t (*)(const char*, size_t, char*&);

struct Kept {
  uint64_t mask = 0;
  std::string pairs;
};

// Each pair tested on its own.
Kept Expected(const std::string& data) {
  Kept kept;
  for (size_t k = 0; 2 * k + 1 < data.size(); ++k) {
    if (!IsNonZeroId(&data[2 * k])) continue;
    kept.mask |= uint64_t{1} << k;
    kept.pairs += data.substr(2 * k, 2);
  }
  return kept;
}

// The room holds 2 bytes per pair and is followed by guard bytes that must stay as they are.
Kept KeepWith(KeepForm keep, const std::string& data) {
  const size_t count = data.size() / 2;
  std::vector<char> room(2 * count + 16, '#');
  char* out = room.data();
  Kept kept;
  kept.mask = keep(data.data(), count, out);
  kept.pairs.assign(room.data(), out);
  EXPECT_EQ(std::string(room.begin() + 2 * count, room.end()), std::string(16, '#'));
  return kept;
}

// Every form that can run here.
std::vector<KeepForm> Forms() {
  std::vector<KeepForm> forms;
  for (const LineForm& form : kLineForms) {
    if (form.canRun()) forms.push_back(form.keepRun);
  }
  return forms;
}

// Every count of pairs up to a full run, so every mix of 16-pair, 8-pair and single steps;
// the characters around the digits' ranges, and runs with no event and with nothing else.
TEST(EventPairs, EveryFormKeepsExactlyTheNonZeroPairsInOrder) {
  const std::string alphabet = "0000000019AZaz:@[`{/_ \x80\xff";
  std::mt19937 random(7);
  for (size_t count = 0; count <= 64; ++count) {
    for (int fill = 0; fill < 12; ++fill) {
      std::string data(2 * count, '0');
      for (char& c : data) {
        if (fill == 1) c = 'Z';
        if (fill > 1) c = alphabet[random() % alphabet.size()];
      }
      // An odd character after the last pair is no pair.
      data += alphabet[random() % alphabet.size()];
      const Kept expected = Expected(data);
      for (const KeepForm keep : Forms()) {
        const Kept kept = KeepWith(keep, data);
        EXPECT_EQ(kept.mask, expected.mask) << count << " pairs: " << data;
        EXPECT_EQ(kept.pairs, expected.pairs) << count << " pairs: " << data;
      }
      EXPECT_EQ(EventMask(data.data(), count), expected.mask);
    }
  }
}

// A line is its runs of 64 pairs one after the other, each with its own mask.
TEST(EventPairs, ALineIsKeptRunByRun) {
  std::mt19937 random(11);
  for (const size_t count : {0, 1, 63, 64, 65, 128, 130, 300}) {
    std::string data(2 * count, '0');
    for (char& c : data) {
      if (random() % 4 == 0) c = "19AZaz_ "[random() % 8];
    }
    std::vector<uint64_t> masks((count + 63) / 64 + 1, 0);
    std::vector<char> room(2 * count + 16, '#');
    const size_t events = KeepLine(data.data(), count, masks.data(), room.data());
    std::string expectedPairs;
    for (size_t first = 0; first < count; first += 64) {
      const Kept run = Expected(data.substr(2 * first, 2 * std::min<size_t>(64, count - first)));
      EXPECT_EQ(masks[first / 64], run.mask) << count << " pairs, run " << first / 64;
      expectedPairs += run.pairs;
    }
    EXPECT_EQ(masks.back(), 0u) << "no mask past the last run";
    EXPECT_EQ(std::string(room.data(), 2 * events), expectedPairs) << count << " pairs";
  }
}

}  // namespace
