// The chart random source in its real and fixed modes.
#include "platform/kernel32/random.h"

#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

std::int32_t g_fixed[kMaxFixedRandomValues];
// Only the first g_fixedCount entries of g_fixed count; zero means real mode, so older values may
// stay behind in the array.
int g_fixedCount = 0;

std::uint64_t EntropyBits() {
  std::uint64_t bits = 0;
  unsigned char* to = reinterpret_cast<unsigned char*>(&bits);
  std::size_t got = 0;
  while (got < sizeof bits) {
    // getrandom may deliver fewer bytes than asked for, so each turn continues at the first byte
    // still missing.
    const ssize_t n = getrandom(to + got, sizeof bits - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      break;  // no entropy to be had: the bits gathered so far (a stand-in never fails a load)
    }
  }
  return bits;
}

// Evenly over 1..range: values of the last, incomplete run of `range` are drawn again.
std::int32_t DrawInRange(std::int32_t range) {
  const std::uint64_t span = static_cast<std::uint64_t>(range);
  // The limit is a multiple of span, so each remainder is equally likely below it. For range 6,
  // UINT64_MAX % 6 is 3, and the top four values are redrawn.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t bits;
  do {
    bits = EntropyBits();
  } while (bits >= limit);
  return static_cast<std::int32_t>(bits % span) + 1;
}

}  // namespace

void PlatformRandomUseFixed(const std::int32_t* values, int count) {
  g_fixedCount = count < 0 ? 0 : (count > kMaxFixedRandomValues ? kMaxFixedRandomValues : count);
  // With a count of zero `values` is not touched, so it may be null then.
  if (g_fixedCount > 0) std::memcpy(g_fixed, values, sizeof g_fixed[0] * g_fixedCount);
}

void PlatformRandomUseReal() { g_fixedCount = 0; }

int PlatformReadRandomValues(const char* text, std::int32_t* values) {
  int count = 0;
  const char* p = text;
  for (;;) {
    // Tested at the start of each item, which also refuses a trailing comma: "2," finds the
    // terminating zero where a digit must be.
    if (*p < '0' || *p > '9' || count == kMaxFixedRandomValues) return -1;
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      value = value * 10 + (*p - '0');
      // Checking after each digit keeps the 64-bit value from overflowing, however long the
      // number.
      if (value > INT32_MAX) return -1;
    }
    values[count++] = static_cast<std::int32_t>(value);
    if (*p == '\0') return count;
    if (*p++ != ',') return -1;
  }
}

bool PlatformRandomUseFixedText(const char* text) {
  // Parsing into a local array leaves the mode and its values alone when a later item is bad.
  std::int32_t values[kMaxFixedRandomValues];
  const int count = PlatformReadRandomValues(text, values);
  if (count < 0) return false;
  PlatformRandomUseFixed(values, count);
  return true;
}

std::int32_t PlatformRandomValue(std::int32_t range, int index) {
  if (index >= 0 && index < g_fixedCount) return g_fixed[index];
  return range < 1 ? 0 : DrawInRange(range);
}
