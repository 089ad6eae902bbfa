// The chart random source: fixed values from text, and draws in range.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/kernel32/random.h"

namespace {

TEST(PlatformRandom, ReadsFixedValuesFromText) {
  struct TextCase {
    const char* text;
    bool ok;
    std::vector<int32_t> values;
  } cases[] = {
      {"2,1", true, {2, 1}},  {"7", true, {7}},   {"0,10", true, {0, 10}}, {"", false, {}},
      {"2,", false, {}},      {",2", false, {}},  {"-1", false, {}},       {"2 1", false, {}},
      {"1,x", false, {}},     {"99999999999", false, {}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    PlatformRandomUseReal();
    EXPECT_EQ(PlatformRandomUseFixedText(c.text), c.ok);
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(PlatformRandomValue(2, int(i)), c.values[i]);
    // Past the given values, and in real mode, a draw lies in 1..range.
    const int32_t past = PlatformRandomValue(1, int(c.values.size()));
    EXPECT_EQ(past, 1);
  }
  PlatformRandomUseReal();
  EXPECT_EQ(PlatformRandomValue(0, 0), 0);
}

}  // namespace
