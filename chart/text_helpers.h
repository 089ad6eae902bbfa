// Text and id helpers of the chart reader. They work on zero-terminated byte strings; upper-
// casing touches only the letters a to z, so Shift-JIS text passes through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chart/chart.h"

// The base-36 digits, 0-9 then A-Z in either case: whether a byte is one, and what it is worth
// in an id, where a byte that is no digit counts as 0.
struct Base36Table {
  bool isDigit[256];
  uint8_t idValue[256];
  constexpr Base36Table() : isDigit(), idValue() {
    for (int d = 0; d < 10; ++d) Set('0' + d, d);
    for (int l = 0; l < 26; ++l) {
      Set('A' + l, 10 + l);
      Set('a' + l, 10 + l);
    }
  }
  constexpr void Set(int c, int value) {
    isDigit[c] = true;
    idValue[c] = static_cast<uint8_t>(value);
  }
};
inline constexpr Base36Table kBase36;

inline bool IsDecDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsBase36Digit(char c) { return kBase36.isDigit[static_cast<unsigned char>(c)]; }

inline int IdValueOf(char c) { return kBase36.idValue[static_cast<unsigned char>(c)]; }

// The two-character id at s, both characters base 36: 0..1295. A character that is no base-36
// digit counts as 0, and s shorter than two characters gives 0. Id 0 in channel data means
// "no event".
inline int ParseBase36Id(const char* s) {
  if (s[0] == '\0' || s[1] == '\0') return 0;
  return IdValueOf(s[0]) * kObjectIdRadix + IdValueOf(s[1]);
}

// ParseBase36Id(s) > 0 for an s of at least two characters: either is worth more than 0. The
// channel walks ask this of every pair, most of them 00.
inline bool IsNonZeroId(const char* s) { return (IdValueOf(s[0]) | IdValueOf(s[1])) != 0; }

// Object ids (sounds, images, tempo values) share the base-36 space of BGA ids, so that G1
// is an id of its own rather than another name for 01.
inline int ParseObjectId(const char* s) { return ParseBase36Id(s); }

inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True when text begins with keyword, letters compared case-insensitively; true for "".
// Inline: every header line is tried against a keyword or two, most failing at once. Charts
// mostly write keywords as the tables do, so a byte equal to the keyword's needs no case; the
// end of a shorter text, a NUL, equals no keyword byte in either case.
inline bool StartsWithNoCase(const char* text, const char* keyword) {
  for (; *keyword != '\0'; ++text, ++keyword) {
    if (*text != *keyword && ToUpper(*text) != ToUpper(*keyword)) return false;
  }
  return true;
}

// Removes every '_' of the `length` bytes at s in place, moving the rest left, and ends them
// with a NUL; their new length.
size_t RemoveUnderscores(char* s, size_t length);
// The same for a zero-terminated s.
void RemoveUnderscores(char* s);

// The value of the three decimal digits at p (0..999), or -1 when they are not all digits.
inline int ParseMeasureNumber(const char* p) {
  if (!IsDecDigit(p[0]) || !IsDecDigit(p[1]) || !IsDecDigit(p[2])) return -1;
  return (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
}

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
