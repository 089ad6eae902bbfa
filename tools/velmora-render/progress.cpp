/*
 * Times a render on the steady clock and turns its counts into a throttled status line and a
 * closing summary. One flag decides whether live lines are drawn at all, another whether one is on
 * screen and must be erased before other text.
 */
#include "tools/velmora-render/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

std::string MinutesSeconds(double seconds) {
  // Rounds before splitting, so 59.6 becomes 1:00 and not 0:60; a negative time shows as 0:00.
  const long whole = static_cast<long>(std::max(0.0, seconds) + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

// A span of at least 1 ms keeps the percentage's division valid.
Progress::Progress(bool quiet, std::int64_t chartSpanMs)
    : quiet_(quiet),
      live_(!quiet && isatty(STDERR_FILENO) == 1),
      chartSpanMs_(std::max<std::int64_t>(chartSpanMs, 1)),
      start_(std::chrono::steady_clock::now()),
      nextDraw_(start_) {}

double Progress::ElapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::Update(std::int64_t renderedMs, int measure, std::uint64_t frames) {
  if (!live_ || std::chrono::steady_clock::now() < nextDraw_) return;
  nextDraw_ = std::chrono::steady_clock::now() + kRedrawInterval;
  const double elapsed = std::max(ElapsedSeconds(), 1e-3);
  // Sound after the chart's end is rendered too, so renderedMs can pass the span; the percentage
  // then stays at 100.
  const double done = std::min(1.0, static_cast<double>(renderedMs) / static_cast<double>(chartSpanMs_));
  const double chartMsPerSecond = static_cast<double>(renderedMs) / elapsed;
  // For example, 30,000 of 120,000 ms after 10 s is 3,000 chart ms per second, and the other
  // 90,000 take 30 s.
  const double left = chartMsPerSecond > 0 ? static_cast<double>(chartSpanMs_ - renderedMs) / chartMsPerSecond : 0;
  std::fprintf(stderr, "\r\033[K%3d%%  measure %03d  %.0f frames/s  %s left", static_cast<int>(done * 100), measure,
               static_cast<double>(frames) / elapsed, MinutesSeconds(left).c_str());
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  shown_ = false;
}

void Progress::Summary(const std::string& outputPath, std::uint64_t frames, std::int64_t renderedMs, int fps) {
  Clear();
  if (quiet_) return;
  const double elapsed = std::max(ElapsedSeconds(), 1e-3);
  std::fprintf(stderr, "velmora-render: wrote %s: %s of chart, %llu frames at %d fps, in %.1f s (%.0fx real time)\n",
               outputPath.c_str(), MinutesSeconds(static_cast<double>(renderedMs) / 1000).c_str(),
               static_cast<unsigned long long>(frames), fps, elapsed, static_cast<double>(renderedMs) / 1000 / elapsed);
}
