// Chart text helpers: base-36 ids, measure numbers and keywords, numbers of every range, paths.
#include "chart/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The id is 36 times the first digit plus the second: "FZ" is 15 * 36 + 35 = 575. A character that
// is no digit counts as 0 in its own place, so "1-" is still 36, while a text shorter than two
// characters gives 0 as a whole.
TEST(ChartIds, ReadBothCharactersAsBase36InEitherCase) {
  const struct {
    const char* text;
    int id;
  } cases[] = {
      {"00", 0},   {"01", 1},   {"0a", 10},  {"0A", 10},   {"FZ", 575},
      {"G0", 576}, {"G1", 577}, {"g1", 577}, {"ZZ", 1295}, {"zz", 1295},
      {"-1", 1},   {"1-", 36},  {"__", 0},   {"1", 0},     {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseObjectId(c.text), c.id) << "object id " << c.text;
    EXPECT_EQ(ParseBase36Id(c.text), c.id) << "BGA id " << c.text;
  }
}

// The channel walks test every pair with IsNonZeroId; it must agree with the id parser on
// every pair of bytes a line can hold.
TEST(ChartIds, NonZeroIdAgreesWithTheParserOnEveryPair) {
  // Zero is left out because a NUL ends the text. Bytes from 128 up turn negative where char is
  // signed, which a comparison or table lookup has to cope with.
  for (int first = 1; first < 256; ++first) {
    for (int second = 1; second < 256; ++second) {
      const char pair[3] = {static_cast<char>(first), static_cast<char>(second), '\0'};
      // ASSERT ends the test at the first mismatch instead of reporting up to 65,025 of them.
      ASSERT_EQ(IsNonZeroId(pair), ParseBase36Id(pair) > 0) << "bytes " << first << ", " << second;
    }
  }
}

TEST(ChartText, MeasureNumbersAndKeywords) {
  // All three characters must be digits. Failure is -1 because 0 is a valid measure, and a leading
  // space is refused, unlike in ReadInteger.
  EXPECT_EQ(ParseMeasureNumber("000"), 0);
  EXPECT_EQ(ParseMeasureNumber("999"), 999);
  EXPECT_EQ(ParseMeasureNumber("09x"), -1);
  EXPECT_EQ(ParseMeasureNumber(" 12"), -1);

  EXPECT_TRUE(StartsWithNoCase("title Song", "TITLE "));
  EXPECT_TRUE(StartsWithNoCase("TiTlE x", "title "));
  EXPECT_TRUE(StartsWithNoCase("anything", ""));
  EXPECT_FALSE(StartsWithNoCase("TITLE", "TITLE ")) << "text shorter than the keyword";
  // These two bytes differ by 0x20, just as 'A' and 'a' do, so folding case by that bit alone
  // would wrongly match them.
  EXPECT_FALSE(StartsWithNoCase("\xE9z", "\xC9z")) << "only a-z change case";
}

TEST(ChartText, RemovesUnderscoresInPlace) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"01_02", "0102"}, {"__01__", "01"}, {"0102", "0102"}, {"___", ""}, {"", ""}};
  for (const auto& c : cases) {
    std::string s = c.text;
    // The function works on the string's own buffer and ends the text earlier with a NUL. The
    // std::string keeps its old size, so the check below compares C strings.
    RemoveUnderscores(&s[0]);
    EXPECT_STREQ(s.c_str(), c.expected) << "from " << c.text;
  }
}

TEST(ChartText, ReadsIntegersAndNumbersOfEveryRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // Leading spaces and one sign are accepted, then digits up to the first other character; with no
  // digit the result is 0. Values out of range stop at the nearest limit instead of wrapping.
  const struct {
    const char* text;
    int32_t value;
  } integers[] = {{"  -12abc", -12},
                  {"+7", 7},
                  {"", 0},
                  {"x1", 0},
                  {"- 1", 0},
                  {"2147483647", kMax},
                  {"99999999999999999999", kMax},
                  {"-2147483648", kMin},
                  {"-99999999999999999999", kMin}};
  for (const auto& c : integers) EXPECT_EQ(ReadInteger(c.text), c.value) << "integer " << c.text;

  const double inf = std::numeric_limits<double>::infinity();
  // An exponent without digits is dropped, so "1e" is 1. The words and hex forms that strtod would
  // accept give 0 here, yet a decimal number too large still becomes infinity.
  const struct {
    const char* text;
    double value;
  } numbers[] = {{" 0.75", 0.75}, {"1.5e2x", 150.0}, {".5", 0.5},    {"-2.", -2.0},
                 {"1e", 1.0},     {"", 0.0},         {".", 0.0},     {"inf", 0.0},
                 {"nan", 0.0},    {"0x10", 0.0},     {"1e999", inf}, {"-1e999", -inf}};
  for (const auto& c : numbers) EXPECT_EQ(ReadNumber(c.text), c.value) << "number " << c.text;

  // Unlike in the base-36 ids, a bad first character makes the whole pair 0: "G0" is 0. A space or
  // a sign takes up one of the two characters.
  const struct {
    const char* text;
    int value;
  } hex[] = {{"FF", 255}, {"0a", 10}, {"0G", 0}, {"G0", 0}, {" F", 15}, {"-1", -1}, {"zz", 0}};
  for (const auto& c : hex) EXPECT_EQ(ReadHexPair(c.text), c.value) << "hex pair " << c.text;
}

TEST(ChartPaths, DirectoryAndJoinTakeBothSeparators) {
  // The directory keeps its final separator, whichever kind comes last, so a file name can be
  // appended directly.
  EXPECT_EQ(GetDirectory("C:\\bms\\song.bme"), "C:\\bms\\");
  EXPECT_EQ(GetDirectory("/home/u/bms/song.bme"), "/home/u/bms/");
  EXPECT_EQ(GetDirectory("songs/a\\b.bme"), "songs/a\\");
  EXPECT_EQ(GetDirectory("song.bme"), "") << "a bare name lies in the working directory";

  // A backslash is added only when a non-empty directory does not already end in a separator.
  const struct {
    std::string dir;
    const char* name;
    const char* joined;
  } cases[] = {
      {"/bms/", "kick.wav", "/bms/kick.wav"},     {"C:\\bms\\", "kick.wav", "C:\\bms\\kick.wav"},
      {"sounds", "kick.wav", "sounds\\kick.wav"}, {"", "kick.wav", "kick.wav"},
      {"\x83\x5C", "a.wav", "\x83\x5C\\a.wav"},  // the 0x5C of a Shift-JIS character is no
                                                 // separator
  };
  for (const auto& c : cases) {
    char out[kChartPathBytes] = "unchanged";
    ASSERT_TRUE(JoinPath(c.dir, c.name, out)) << c.dir << " + " << c.name;
    EXPECT_STREQ(out, c.joined);
  }
}

TEST(ChartPaths, RefusesAJoinedPathLongerThan259Characters) {
  // The directory is 251 characters with its slash, so an 8-character name reaches 259 and a
  // 9-character name 260.
  const std::string dir = std::string(250, 'd') + "/";
  char out[kChartPathBytes] = "unchanged";
  EXPECT_TRUE(JoinPath(dir, "12345678", out)) << "259 characters fit";
  EXPECT_EQ(std::string(out).size(), 259u);
  // The buffer is reset after the successful join, so the last check proves that a refused join
  // writes nothing.
  std::strcpy(out, "unchanged");
  EXPECT_FALSE(JoinPath(dir, "123456789", out)) << "260 characters do not";
  EXPECT_STREQ(out, "unchanged");
}

}  // namespace
