// The dense chart of the frame benchmarks: 64 notes a measure on eight key channels and the
// background channel over measures 0 to 3 (2,304 records), which fill the screen at scroll
// multiplier 1.0, so nearly every record is on screen at t = 0.
#pragma once

#include <string>

inline std::string DenseChart() {
  std::string data;
  for (int i = 0; i < 64; ++i) data += "01";
  std::string chart = "#BPM 130\n";
  for (int measure = 0; measure < 4; ++measure) {
    for (const char* channel : {"01", "11", "12", "13", "14", "15", "16", "18", "19"}) {
      chart += "#00" + std::to_string(measure) + channel + ":" + data + "\n";
    }
  }
  return chart + "#00905:01\n";
}
