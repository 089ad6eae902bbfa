#include "sound/sound_budget.h"

#include <cstdlib>

#include "platform/kernel32/kernel32.h"

std::uint64_t ChartSoundBudgetBytes() {
  char text[32];
  const DWORD length = GetEnvironmentVariableA("VELMORA_SOUND_BUDGET_MB", text, sizeof text);
  std::uint64_t mebibytes = kDefaultSoundBudgetMiB;
  if (length > 0 && length < sizeof text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end == '\0' && value > 0 && value < (1ull << 40)) mebibytes = value;
  }
  return mebibytes << 20;
}
