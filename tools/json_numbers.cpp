// JSON number text: integers digit by digit, doubles through std::to_chars with a small memo.
#include "tools/json_numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

int DigitCount(uint32_t value) {
  int count = 1;
  for (uint32_t limit = 10; count < 10 && value >= limit; limit *= 10) ++count;
  return count;
}

}  // namespace

// Two digits at a time from the end, as the divisions are the cost.
char* WriteJsonInteger(char* at, int32_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *at++ = '-';
    magnitude = 0u - magnitude;
  }
  char* const end = at + DigitCount(magnitude);
  char* digit = end;
  while (magnitude >= 10) {
    digit -= 2;
    std::memcpy(digit, kPairs + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (digit > at) *--digit = static_cast<char>('0' + magnitude);
  return end;
}

namespace {

// Whole numbers below 100000 in magnitude: their digits are never longer than the exponent
// form, so the shortest text is the plain integer. -0.0 is not one of them: it reads "-0".
bool IsSmallWhole(double value, int32_t* whole) {
  if (!(value > -1e5 && value < 1e5)) return false;
  *whole = static_cast<int32_t>(value);
  return *whole == value && !(*whole == 0 && std::signbit(value));
}

}  // namespace

char* JsonDoubleWriter::Write(char* at, double value) {
  if (!std::isfinite(value)) return static_cast<char*>(std::memcpy(at, "null", 4)) + 4;
  int32_t whole;
  if (IsSmallWhole(value, &whole)) return WriteJsonInteger(at, whole);
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kEntryBits)];
  if (entry.length == 0 || entry.bits != bits) {
    entry.bits = bits;
    entry.length = static_cast<uint8_t>(
        std::to_chars(entry.text, entry.text + kJsonNumberMaxBytes, value).ptr - entry.text);
  }
  // The whole text buffer, which the caller's room allows: a copy of a fixed size needs no call.
  std::memcpy(at, entry.text, sizeof entry.text);
  return at + entry.length;
}
