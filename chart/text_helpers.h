// Text and id helpers of the chart reader. They work on zero-terminated byte strings; upper-
// casing touches only the letters a to z, so Shift-JIS text passes through unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart.h"

// Value of a base-36 digit (0-9, then A-Z in either case), or -1 for any other byte.
struct Base36Table {
  int8_t value[256];
  constexpr Base36Table() : value() {
    for (int c = 0; c < 256; ++c) value[c] = -1;
    for (int d = 0; d < 10; ++d) value['0' + d] = static_cast<int8_t>(d);
    for (int l = 0; l < 26; ++l) {
      value['A' + l] = static_cast<int8_t>(10 + l);
      value['a' + l] = static_cast<int8_t>(10 + l);
    }
  }
};
inline constexpr Base36Table kBase36;

inline bool IsDecDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsBase36Digit(char c) { return kBase36.value[static_cast<unsigned char>(c)] >= 0; }

// The two-character id at s, both characters base 36: 0..1295. A character that is no base-36
// digit counts as 0, and s shorter than two characters gives 0. Id 0 in channel data means
// "no event".
inline int ParseBase36Id(const char* s) {
  if (s[0] == '\0' || s[1] == '\0') return 0;
  const int first = kBase36.value[static_cast<unsigned char>(s[0])];
  const int second = kBase36.value[static_cast<unsigned char>(s[1])];
  return (first < 0 ? 0 : first) * 36 + (second < 0 ? 0 : second);
}

// ParseBase36Id(s) > 0 without forming the id: either character is a base-36 digit other than
// 0. s holds at least two characters. The channel walks ask this of every pair, most of them 00.
inline bool IsNonZeroId(const char* s) {
  const bool first = kBase36.value[static_cast<unsigned char>(s[0])] > 0;
  const bool second = kBase36.value[static_cast<unsigned char>(s[1])] > 0;
  return first | second;
}

// Object ids (sounds, images, tempo values) share the base-36 space of BGA ids, so that G1
// is an id of its own rather than another name for 01.
inline int ParseObjectId(const char* s) { return ParseBase36Id(s); }

// True when text begins with keyword, letters compared case-insensitively; true for "".
bool StartsWithNoCase(const char* text, const char* keyword);

// Removes every '_' in place, moving the rest left.
void RemoveUnderscores(char* s);

// The value of the three decimal digits at p (0..999), or -1 when they are not all digits.
int ParseMeasureNumber(const char* p);

bool IsSjisLeadByte(char c);

// The directory part of path: everything up to and including its last '\' or '/'. A path
// without either is a bare file name in the working directory, whose directory is "".
std::string GetDirectory(const char* path);

// name in dir: dir, then a backslash unless dir is empty or already ends in a separator (a
// '\' that is the second byte of a Shift-JIS character is none), then name. False, and out
// unchanged, when the result would not fit in out: a cut path would name another file.
bool JoinPath(const std::string& dir, const char* name, char (&out)[kChartPathBytes]);

// Decimal integer: leading blanks, an optional sign, digits up to the first other character;
// 0 when there are none. Values beyond the int32 range stop at its ends.
int32_t ReadInteger(const char* s);

// Decimal number: as ReadInteger with an optional fraction and exponent; 0.0 when there is
// none. A value beyond the double range is an infinity.
double ReadNumber(const char* s);

// A channel-03 pair read as a hexadecimal number: leading blanks, an optional sign, hex
// digits; 0 when there are none.
int ReadHexPair(const char* pair);
