// The random values of the player's chart loads.
#include "app/chart_random.h"

#include <string>

#include "chart/chart.h"
#include "platform/kernel32/random.h"

namespace {

bool g_bGiven = false;  // -B: the random source stays fixed at its values
std::string g_lastPath;  // the chart loaded last, whose values the source holds in fixed mode

}  // namespace

bool GiveRandomValues(const char* text) {
  if (!PlatformRandomUseFixedText(text)) return false;
  g_bGiven = true;
  return true;
}

void ChooseRandomValues(const char* path) {
  if (!g_bGiven && g_lastPath != path) PlatformRandomUseReal();
}

void KeepRandomValues(const char* path, const CBMS& chart) {
  g_lastPath = path;
  if (!g_bGiven) PlatformRandomUseFixed(chart.nRandomValues, chart.nRandomCount);
}
