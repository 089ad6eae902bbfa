// Chart texts of scale for the load benchmarks and the loader's differential tests: charts
// generated to a size, and charts as authors write them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace chart_generators {

inline constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

inline std::string Id(int id) { return {kDigits[id / 36], kDigits[id % 36]}; }

// A generated chart of about `bytes`, as the tests of scale write them: header, #WAV lines,
// then up to 1,000 measures, each with a tempo line and 64-pair lines of background (many
// layers) and key channels, one pair in eight in use (10 MB: some 600,000 events).
inline std::string GenerateChart(size_t bytes) {
  std::string text = "#PLAYER 1\r\n#TITLE Benchmark\r\n#ARTIST Velmora\r\n#BPM 150\r\n";
  const int sounds = static_cast<int>(std::clamp<size_t>(bytes / 8000, 1, 1295));
  for (int id = 1; id <= sounds; ++id) text += "#WAV" + Id(id) + " sound" + Id(id) + ".wav\r\n";
  std::vector<int> channels(56, 0x01);
  for (int channel : {0x04, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x18, 0x19, 0x21, 0x22, 0x23, 0x24,
                      0x25, 0x26, 0x28, 0x29}) {
    channels.push_back(channel);
  }
  const int measures = static_cast<int>(std::clamp<size_t>(bytes / 10000, 4, 1000));
  const size_t perMeasure = (bytes - std::min(bytes, text.size())) / measures;
  const size_t head = text.size();
  unsigned seed = 1;
  char line[64];
  for (int m = 0; m < measures; ++m) {
    std::snprintf(line, sizeof line, "#%03d03:%02X00000000000000\r\n", m, 120 + m % 60);
    text += line;
    const size_t end = head + (m + 1) * perMeasure;
    for (size_t c = 0; text.size() + 80 <= end; c = (c + 1) % channels.size()) {
      std::snprintf(line, sizeof line, "#%03d%02X:", m, channels[c]);
      text += line;
      for (int i = 0; i < 64; ++i) {
        seed = seed * 1103515245 + 12345;
        text += Id((seed >> 16) % 8 == 0 ? 1 + (seed >> 8) % sounds : 0);
      }
      text += "\r\n";
    }
  }
  return text;
}

// A chart as authors write one: comments and blank lines, a header, one #WAV per sound, then
// measure by measure a few background layers and the key lines of a 7-key part, each line as
// fine as its rhythm needs (4 to 48 pairs, sometimes 192), most pairs in use.
inline std::string RealisticChart(int measures, int sounds, unsigned seed) {
  std::string text = "*---------------------- HEADER FIELD\r\n\r\n#PLAYER 1\r\n#GENRE Trance\r\n"
                     "#TITLE Realistic\r\n#ARTIST Velmora\r\n#BPM 174\r\n#PLAYLEVEL 9\r\n"
                     "#RANK 2\r\n#TOTAL 400\r\n\r\n";
  for (int id = 1; id <= sounds; ++id) text += "#WAV" + Id(id) + " key_" + Id(id) + ".ogg\r\n";
  text += "#BMP01 back.bmp\r\n\r\n*---------------------- MAIN DATA FIELD\r\n\r\n";
  const int kKeys[] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x18, 0x19, 0x16};
  const int kGrids[] = {4, 8, 16, 16, 16, 32, 48, 192};
  char head[16];
  for (int m = 0; m < measures; ++m) {
    for (int layer = 0; layer < 3; ++layer) {
      seed = seed * 1103515245 + 12345;
      const int grid = kGrids[(seed >> 16) % 4];
      std::snprintf(head, sizeof head, "#%03d01:", m);
      text += head;
      for (int i = 0; i < grid; ++i) text += (seed >> (i % 16)) % 3 == 0 ? Id(1 + i % sounds) : "00";
      text += "\r\n";
    }
    for (int key : kKeys) {
      seed = seed * 1103515245 + 12345;
      const int grid = kGrids[(seed >> 16) % 8];
      std::snprintf(head, sizeof head, "#%03d%02X:", m, key);
      text += head;
      for (int i = 0; i < grid; ++i) {
        seed = seed * 1103515245 + 12345;
        text += (seed >> 16) % (grid > 16 ? 6 : 2) == 0 ? Id(1 + (seed >> 20) % sounds) : "00";
      }
      text += "\r\n";
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace chart_generators

using chart_generators::GenerateChart;
using chart_generators::RealisticChart;
