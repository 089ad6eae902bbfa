// Text and id helpers of the chart reader.
#include "chart/text_helpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

const char* SkipBlanks(const char* s) {
  while (*s == ' ') ++s;
  return s;
}

// The optional sign at s: -1 or +1, with s moved past it.
int ReadSign(const char*& s) {
  if (*s != '-' && *s != '+') return 1;
  return *s++ == '-' ? -1 : 1;
}

const char* SkipDigits(const char* s) {
  while (IsDecDigit(*s)) ++s;
  return s;
}

// End of the decimal number that starts at s (after blanks), or s when there is none.
const char* EndOfNumber(const char* s) {
  const char* p = s;
  if (*p == '-' || *p == '+') ++p;
  const char* digits = p;
  p = SkipDigits(p);
  bool any = p != digits;
  if (*p == '.') {
    const char* fraction = p + 1;
    const char* end = SkipDigits(fraction);
    // A point with no digit on either side is no number, while "5." and ".5" both are.
    if (!any && end == fraction) return s;
    any = true;
    p = end;
  }
  if (!any) return s;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '-' || *q == '+') ++q;
    // The exponent counts only when a digit follows it: "2e5" is taken whole, but "2e+" ends after
    // the 2.
    if (IsDecDigit(*q)) p = SkipDigits(q);
  }
  return p;
}

int HexDigitValue(char c) {
  if (IsDecDigit(c)) return c - '0';
  const char upper = ToUpper(c);
  return (upper >= 'A' && upper <= 'F') ? upper - 'A' + 10 : -1;
}

}  // namespace

size_t RemoveUnderscores(char* s, size_t length) {
  // Text without an underscore returns at once, untouched; otherwise writing starts at the first
  // one, since nothing before it moves.
  char* out = static_cast<char*>(std::memchr(s, '_', length));
  if (out == nullptr) return length;
  // out never passes in, so no byte is overwritten before it is read: "a_b_c" becomes "abc" and
  // gives 3. At least one byte is dropped here, so the closing NUL lands within the original
  // length.
  for (const char* in = out; in != s + length; ++in) {
    if (*in != '_') *out++ = *in;
  }
  *out = '\0';
  return static_cast<size_t>(out - s);
}

void RemoveUnderscores(char* s) { RemoveUnderscores(s, std::strlen(s)); }

bool IsSjisLeadByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

std::string GetDirectory(const char* path) {
  const char* end = path + std::strlen(path);
  while (end > path && !IsSeparator(end[-1])) --end;
  return std::string(path, end);
}

bool JoinPath(const std::string& dir, const char* name, char (&out)[kChartPathBytes]) {
  const size_t n = dir.size();
  const bool endsInSeparator =
      n > 0 &&
      (dir[n - 1] == '/' || (dir[n - 1] == '\\' && !(n > 1 && IsSjisLeadByte(dir[n - 2]))));
  const char* separator = (n == 0 || endsInSeparator) ? "" : "\\";
  const size_t length = n + std::strlen(separator) + std::strlen(name);
  // length leaves out the NUL, so a result of exactly sizeof out bytes is refused too. The test
  // comes before the first write, which keeps out unchanged on failure.
  if (length >= sizeof out) return false;
  std::memcpy(out, dir.data(), n);
  std::strcpy(out + n, separator);
  std::strcat(out, name);
  return true;
}

int32_t ReadInteger(const char* s) {
  s = SkipBlanks(s);
  const int sign = ReadSign(s);
  // One more than the largest int32, 2147483648, is the magnitude of the smallest, so
  // "-2147483648" keeps its value. The return line trims the positive case to 2147483647.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; IsDecDigit(*s); ++s) {
    // Capping after each digit keeps the product far inside int64, however many digits follow.
    magnitude = std::min<int64_t>(magnitude * 10 + (*s - '0'), kLimit);
  }
  const int64_t value = sign * magnitude;
  return static_cast<int32_t>(std::min<int64_t>(value, kLimit - 1));
}

double ReadNumber(const char* s) {
  s = SkipBlanks(s);
  const char* end = EndOfNumber(s);
  if (end == s) return 0.0;
  // strtod alone would also take "inf", "nan" and hexadecimal forms, which are no chart numbers.
  const std::string text(s, end);
  return std::strtod(text.c_str(), nullptr);
}

int ReadHexPair(const char* pair) {
  // The pair may be followed directly by more channel data, so it is copied and terminated to stop
  // the digit loop after two characters. A NUL in first place keeps pair[1] from being read. "FF"
  // gives 255, "-5" gives -5 and "1G" gives 1.
  const char copy[3] = {pair[0], pair[0] == '\0' ? '\0' : pair[1], '\0'};
  const char* s = SkipBlanks(copy);
  const int sign = ReadSign(s);
  int value = 0;
  for (int digit; (digit = HexDigitValue(*s)) >= 0; ++s) value = value * 16 + digit;
  return sign * value;
}
