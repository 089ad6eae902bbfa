// What a render says while it runs: a progress line on standard error, redrawn in place a few
// times a second when standard error is a terminal (percent of the chart, the measure, frames
// rendered per second, time left), and one summary line at the end. Quiet says nothing.
// Wall-clock readings feed only these lines, never the output.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class Progress {
 public:
  // chartSpanMs: chart time from the start to the end of the chart.
  Progress(bool quiet, std::int64_t chartSpanMs);

  // After each frame: chart time rendered since the start, and the measure shown.
  void Update(std::int64_t renderedMs, int measure, std::uint64_t frames);
  // Clears the progress line and prints the summary.
  void Summary(const std::string& outputPath, std::uint64_t frames, std::int64_t renderedMs, int fps);
  // Clears the progress line before an error line.
  void Clear();

 private:
  double ElapsedSeconds() const;

  bool quiet_;
  bool live_;  // standard error is a terminal
  bool shown_ = false;
  std::int64_t chartSpanMs_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point nextDraw_;
};
