// Scroll-speed values. The cut toward zero after widening is deliberate: 2.3 gives 2.29 and
// 1.15 gives 1.14, which then travels as 113; running copies have always agreed on these.
#include "app/scroll_speed.h"

#include "chart/text_helpers.h"

namespace {
constexpr float kSpeedMin = 0.1f;  // single precision: the double 0.1 lies below it
constexpr double kSpeedMax = 8.0;
constexpr float kSpeedDefault = 0.5f;
constexpr float kHundredth = 0.01f;
constexpr int kHundredthsMin = 10;
constexpr int kHundredthsMax = 800;
}  // namespace

float SpeedFromText(const char* text) {
  if (text[0] == '\0') return kSpeedDefault;
  double value = ReadNumber(text);
  if (!(value >= kSpeedMin && value <= kSpeedMax)) value = kSpeedDefault;
  return static_cast<float>(static_cast<int>(value * 100.0) * kHundredth);
}

float SpeedFromHundredths(int hundredths) {
  if (hundredths < kHundredthsMin || hundredths > kHundredthsMax) hundredths = 50;
  return static_cast<float>(hundredths * kHundredth);
}

int HundredthsOfSpeed(float speed) { return static_cast<int>(static_cast<double>(speed) * 100.0); }
