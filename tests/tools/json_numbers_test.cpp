// JSON number text: integers and doubles byte for byte as std::to_chars writes them, null for
// what is not finite, and the memo of recent doubles never giving one value another's text.
#include "tools/json_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Reference(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Written(JsonDoubleWriter& writer, double value) {
  char text[kJsonNumberMaxBytes];
  return std::string(text, writer.Write(text, value));
}

TEST(JsonNumbers, IntegersMatchToChars) {
  const int32_t cases[] = {0,
                           1,
                           -1,
                           9,
                           10,
                           99,
                           100,
                           -100,
                           1000,
                           123456,
                           1000000,
                           2147483647,
                           -2147483647 - 1,
                           999999999,
                           1000000000,
                           -1000000000};
  for (const int32_t value : cases) {
    char text[16];
    char expected[16];
    const std::string got(text, WriteJsonInteger(text, value));
    EXPECT_EQ(got, std::string(expected, std::to_chars(expected, expected + 16, value).ptr));
  }
}

// Whole numbers around the point where the exponent form becomes the shorter one, the signed
// zero, the extremes and positions as charts give them.
TEST(JsonNumbers, DoublesMatchTheShortestRoundTripText) {
  const double max = std::numeric_limits<double>::max();
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          99999.0,
                          -99999.0,
                          100000.0,
                          -100000.0,
                          120000.0,
                          1e21,
                          1e-7,
                          0.5,
                          0.078125,
                          1.0 / 3,
                          99999.5,
                          1e5 - 1e-11,
                          max,
                          -max,
                          5e-324,
                          2.2250738585072014e-308,
                          1983.4710743801652,
                          4983.471074380165};
  JsonDoubleWriter writer;
  for (const double value : cases) EXPECT_EQ(Written(writer, value), Reference(value)) << value;
  for (const double value :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(Written(writer, value), "null");
  }
}

// Many more values than the memo holds, each written twice in a shuffled order, so that
// entries are replaced and values that share an entry follow one another.
TEST(JsonNumbers, MemoKeepsEveryValuesOwnText) {
  std::mt19937_64 random(15);
  std::vector<double> values;
  for (int i = 0; i < 5000; ++i) {
    const uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
    values.push_back(static_cast<double>(i % 64) / 64);
    values.push_back(static_cast<double>(random() % 400000) - 200000);
  }
  const std::vector<double> once = values;
  values.insert(values.end(), once.begin(), once.end());
  std::shuffle(values.begin(), values.end(), random);
  JsonDoubleWriter writer;
  for (const double value : values) {
    const std::string expected = std::isfinite(value) ? Reference(value) : "null";
    ASSERT_EQ(Written(writer, value), expected) << value;
  }
}

}  // namespace
