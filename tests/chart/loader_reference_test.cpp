// ChartLoader held to the plain reference loader (reference_loader.h) on charts of every shape:
// the dump cases and the demo, charts with texts as authors write them, the benchmarks'
// generated and realistic charts, the dense frame chart and random charts of mixed line lengths,
// channels, values and line ends. Each chart is loaded under several limits, so that small
// charts take the paths that only large ones take by default: pieces that cut lines, a view of
// the file, records written past the caches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/chart_generators.h"
#include "bench/dense_chart.h"
#include "chart/chart.h"
#include "sound/sound_device.h"
#include "tests/chart/reference_loader.h"
#include "tests/support/chart_text_samples.h"
#include "tests/support/temp_dir.h"
#include "video/screen.h"

namespace {

namespace fs = std::filesystem;

// 2 x 2 pixels of 24 bits.
const char kImage[] =
    "BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0"
    "\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0\0\0\xff\0\xff\xff\xff\0\0\0";

// Random charts whose measures mix line lengths whose grids are fine (primes against 192, and
// lengths whose grid passes the finest), whose lists are large enough for radix passes, whose
// channels come in any order, whose lines may lie in branches of #RANDOM blocks, a third of which
// end long notes with an #LNOBJ id, a fifth of which begin with a byte-order mark, and whose
// values and lines are often broken.
std::string MixedChart(unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&](const auto& table) { return table[random() % std::size(table)]; };
  static const char* const kEnds[] = {"\r\n", "\n", "\r\n", "\r\r\n", "\n\n\r", "\t comment\n", "\n"};
  static const int kChannels[] = {0x01, 0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x09, 0x11, 0x12, 0x13,
                                  0x16, 0x19, 0x21, 0x29, 0x31, 0x49, 0x05, 0x51, 0x99, 0x52, 0x61};
  static const int kLengths[] = {1, 2, 3, 4, 5, 7, 8, 11, 12, 16, 48, 64, 96, 192, 192, 384, 997, 991};
  static const char* const kNumbers[] = {"0.75", "1.5", "0", "-1", "abc", "1e400", "0.001", "2"};
  static const char* const kControl[] = {"#RANDOM 2", "#IF 1", "#IF 2", "#ELSE", "#ENDIF", "#ENDRANDOM",
                                          "#SETRANDOM 1", "#ELSEIF 3"};
  static const char* const kIds[] = {"01", "02", "03", "0Z", "ZZ", "1a", "00", "0x", "G1", "FF", "7F"};
  std::string text = std::string(seed % 5 == 0 ? "\xEF\xBB\xBF" : "") + "#TITLE mixed " + std::to_string(seed) + "\n#BPM " + std::to_string(90 + seed % 120) +
                     "\n#WAV01 a.wav\n#WAV02 b.wav\n#WAV0Z z.wav\n#WAVZZ last.wav\n#BMP01 a.bmp\n"
                     "#BMP02 missing.bmp\n#BMP03 a.bmp\n#BGA03 01 0 0 1 1 10 10\n#BPM01 180\n#BPMZZ 0\n"
                     "#STOP01 48\n#STOP02 1.5\n#STOP03 0\n" + std::string(seed % 3 == 0 ? "#LNOBJ 0Z\n" : "");
  const int measures = 2 + static_cast<int>(random() % 12);
  const int lines = 20 + static_cast<int>(random() % 80);
  for (int i = 0; i < lines; ++i) {
    char head[16];
    const int channel = pick(kChannels);
    std::snprintf(head, sizeof head, "#%03u%02X:", static_cast<unsigned>(random() % measures), channel);
    std::string data;
    if (channel == 0x02) {
      data = pick(kNumbers);
    } else {
      const int length = pick(kLengths);
      const unsigned density = 1 + random() % 4;
      for (int pair = 0; pair < length; ++pair) data += random() % 4 < density ? pick(kIds) : "00";
      if (random() % 8 == 0) data.insert(random() % (data.size() + 1), "_");
      if (random() % 10 == 0) data += "1";
    }
    text += head + data + pick(kEnds);
    if (random() % 10 == 0) text += std::string(pick(kControl)) + "\n";
    if (random() % 16 == 0) text += "#BPM02 " + std::string(pick(kNumbers)) + "\n";
  }
  return text;
}

class LoaderAgainstReference : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("a.bmp", std::string(kImage, sizeof kImage - 1));
    dir_.Write("back.bmp", std::string(kImage, sizeof kImage - 1));
  }

  // Loads the chart at `path` under every limit set, or under `only` alone when it is given.
  void Check(const std::string& path, int measureOffset = 0, const NamedLimits* only = nullptr) {
    for (const NamedLimits& limits : kComparedLimits) {
      if (only != nullptr && &limits != only) continue;
      EXPECT_EQ(CompareLoaders(path, measureOffset, limits.limits, &draw_, &sound_), "")
          << path << ", " << limits.name;
    }
  }

  std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }

  TempDir dir_;
  CDSound sound_;
  CDDraw draw_;
};

TEST_F(LoaderAgainstReference, DumpCasesAndTheDemo) {
  const fs::path source(VELMORA_SOURCE_DIR);
  std::vector<fs::path> charts = {source / "demo" / "demo.bme"};
  for (const fs::directory_entry& entry : fs::directory_iterator(source / "tests" / "tools" / "dump_cases")) {
    if (entry.path().extension() == ".bme") charts.push_back(entry.path());
  }
  for (const fs::path& chart : charts) Check(chart.string());
}

TEST_F(LoaderAgainstReference, ChartsAsAuthorsWriteThem) {
  for (const ChartTextSample& sample : ChartTextSamples()) Check(Write("sample.bme", sample.Chart()));
  Check(Write("real_1KB.bme", RealisticChart(2, 8, 3)));
  Check(Write("real_60KB.bme", RealisticChart(120, 400, 5)));
  Check(Write("dense.bme", DenseChart()));
}

TEST_F(LoaderAgainstReference, GeneratedCharts) {
  Check(Write("gen_1KB.bme", GenerateChart(1 << 10)));
  Check(Write("gen_100KB.bme", GenerateChart(100 << 10)));
  // Past the view's threshold as shipped, and every record streamed.
  const std::string large = Write("gen_5MB.bme", GenerateChart(5 << 20));
  Check(large, 0, &kComparedLimits[0]);
  Check(large, 0, &kComparedLimits[2]);
}

TEST_F(LoaderAgainstReference, RandomChartsOfMixedShapes) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    const int offsets[] = {0, 0, 3, -1};
    Check(Write("mixed.bme", MixedChart(seed)), offsets[seed % 4]);
  }
}

}  // namespace
