/*
 * Reads a size in whole mebibytes from the environment and returns it in bytes, falling back to a
 * default.
 */
#include "sound/sound_budget.h"

#include <cstdlib>

#include "platform/kernel32/kernel32.h"

std::uint64_t BudgetBytesFromEnvironment(const char* name, std::uint64_t defaultMiB) {
  char text[32];
  const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
  std::uint64_t mebibytes = defaultMiB;
  if (length > 0 && length < sizeof text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Below 2^40 the shift by 20 stays within 64 bits; text such as "512k" leaves end at the k and
    // keeps the default.
    if (*end == '\0' && value > 0 && value < (1ull << 40)) mebibytes = value;
  }
  return mebibytes << 20;
}

std::uint64_t ChartSoundBudgetBytes() {
  return BudgetBytesFromEnvironment("VELMORA_SOUND_BUDGET_MB", kDefaultSoundBudgetMiB);
}
