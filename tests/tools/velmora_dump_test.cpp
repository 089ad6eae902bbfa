// velmora-dump: the compiled chart as JSON, UTF-8 texts, failures on standard error.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/chart_text_samples.h"
#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing reference shows up as a
// difference from the program's output.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ChildResult Dump(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), VELMORA_DUMP);
  return RunChild(arguments);
}

// The example of the README.
const char kExample[] =
    "#PLAYER 1\r\n#TITLE Example\r\n#ARTIST Velmora\r\n#BPM 120\r\n#WAV01 kick.wav\r\n"
    "#WAV02 snare.wav\r\n#BMP01 back.bmp\r\n#BGA01 01 0 0 128 128 64 64\r\n#00101:01\r\n"
    "#00104:01\r\n#00111:0102\r\n#00116:0001\r\n#00203:00F0\r\n#00202:0.5\r\n#00211:01010101\r\n";

const char kExampleJson[] = R"({
  "title": "Example",
  "artist": "Velmora",
  "genre": null,
  "player": 1,
  "bpm": 120,
  "playlevel": 0,
  "rank": 0,
  "volwav": 100,
  "total": 0,
  "measures": [
    {"length": 1, "start": 1000, "duration": 2000},
    {"length": 1, "start": 3000, "duration": 2000},
    {"length": 0.5, "start": 5000, "duration": 750},
    {"length": 1, "start": 5750, "duration": 1000}
  ],
  "bgm": [
    {"measure": 1, "pos": 0, "channel": 1, "time": 3000, "value": 0}
  ],
  "bga": [
    {"measure": 1, "pos": 0, "channel": 3844, "time": 3000, "value": 0}
  ],
  "key": [
    {"measure": 1, "pos": 0, "channel": 17, "time": 3000, "value": 0},
    {"measure": 1, "pos": 0.5, "channel": 17, "time": 4000, "value": 0},
    {"measure": 1, "pos": 0.5, "channel": 22, "time": 4000, "value": 0},
    {"measure": 2, "pos": 0, "channel": 17, "time": 5000, "value": 0},
    {"measure": 2, "pos": 0.25, "channel": 17, "time": 5250, "value": 0},
    {"measure": 2, "pos": 0.5, "channel": 17, "time": 5500, "value": 0},
    {"measure": 2, "pos": 0.75, "channel": 17, "time": 5625, "value": 0}
  ],
  "bpm_changes": [
    {"measure": 2, "pos": 0.5, "channel": 3, "time": 5500, "value": 240}
  ],
  "bars": [
    {"measure": 0, "pos": 0, "channel": 0, "time": 1000, "value": 1},
    {"measure": 1, "pos": 0, "channel": 0, "time": 3000, "value": 1},
    {"measure": 2, "pos": 0, "channel": 0, "time": 5000, "value": 0.5},
    {"measure": 3, "pos": 0, "channel": 0, "time": 5750, "value": 1}
  ]
}
)";

// The whole output is compared, so the order of the keys, the spacing and the form of the numbers
// are fixed here too, not just the values.
TEST(VelmoraDump, PrintsTheCompiledChart) {
  TempDir dir;
  const ChildResult run = Dump({dir.Write("example.bme", kExample)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kExampleJson);
}

TEST(VelmoraDump, WritesTextsAsUtf8Json) {
  TempDir dir;
  // CP932 and UTF-8 stand side by side in one chart, so the encoding has to be settled text by
  // text. The first title character is 83 5C, whose second byte is an ASCII backslash: escaping
  // before decoding would split it.
  const std::string chart =
      "#TITLE \x83\x5C\x83\x93\x83\x4F\r\n"  // CP932
      "#ARTIST caf\xC3\xA9\r\n"              // already UTF-8
      "#GENRE \"q\" \\ \x01 \x80\r\n"        // to escape; 0x80 is no CP932 character
      "#00211:01\r\n";
  const ChildResult run = Dump({dir.Write("texts.bme", chart)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"title\": \"ソング\",\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"artist\": \"café\",\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"genre\": \"\\\"q\\\" \\\\ \\u0001 \xEF\xBF\xBD\",\n"),
            std::string::npos)
      << run.out;
}

TEST(VelmoraDump, ShowsEachChartsTextsInItsOwnEncoding) {
  ScopedEncodingOverride none(nullptr);  // the child inherits the environment
  TempDir dir;
  // The same file is overwritten for each sample, which works because Dump waits for its child
  // before the next turn.
  for (const ChartTextSample& sample : ChartTextSamples()) {
    const ChildResult run = Dump({dir.Write("sample.bme", sample.Chart())});
    ASSERT_EQ(run.status, 0) << sample.name << ": " << run.err;
    // The closing quote, comma and line end belong to the match, so a text with something left
    // over at its end fails. The sample texts go in unescaped and therefore must hold nothing that
    // JSON would escape.
    for (const std::string& line : {"\"title\": \"" + sample.title + "\",\n",
                                    "\"artist\": \"" + sample.artist + "\",\n",
                                    "\"genre\": \"" + sample.genre + "\",\n"}) {
      EXPECT_NE(run.out.find(line), std::string::npos) << sample.name << ": " << line << run.out;
    }
  }
}

// --random fixes the values of the #RANDOM lines, which the output shows beside the branches
// they chose; without it the value is drawn; a value list that does not read is refused.
TEST(VelmoraDump, RandomValuesChooseTheBranchesAndAreShown) {
  TempDir dir;
  const std::string chart = dir.Write("random.bme",
                                      "#RANDOM 2\r\n#IF 1\r\n#00111:01\r\n#ELSE\r\n#00112:01\r\n"
                                      "#ENDIF\r\n#ENDRANDOM\r\n#SETRANDOM 7\r\n")
                                .string();
  // The chart has one #RANDOM line, so in "2,5" only the 2 is used; #SETRANDOM keeps its own 7,
  // giving [2, 7]. Value 1 takes the #IF branch with channel 11 (17 in decimal), and 2 takes the
  // #ELSE branch with channel 12 (18).
  const struct {
    const char* values;
    const char* random;
    const char* channel;
  } cases[] = {{"1", "  \"random\": [1, 7],\n", "\"channel\": 17,"},
               {"2,5", "  \"random\": [2, 7],\n", "\"channel\": 18,"}};
  for (const auto& c : cases) {
    const ChildResult run = Dump({"--random", c.values, chart});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(std::string("  \"total\": 0,\n") + c.random + "  \"measures\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(c.channel), std::string::npos) << run.out;
    // Character 12 of the expected text is the last digit of the channel number, 7 or 8; it picks
    // the other branch's channel, which must be absent.
    EXPECT_EQ(run.out.find(c.channel[12] == '7' ? "\"channel\": 18," : "\"channel\": 17,"),
              std::string::npos)
        << "one branch only: " << run.out;
  }
  const ChildResult drawn = Dump({chart});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_TRUE(drawn.out.find("\"random\": [1, 7]") != std::string::npos ||
              drawn.out.find("\"random\": [2, 7]") != std::string::npos)
      << drawn.out;
  // An empty list, a trailing comma, a non-number and a negative number all count as usage errors,
  // hence status 2 and a message naming the option.
  for (const char* bad : {"", "1,", "x", "-1"}) {
    const ChildResult run = Dump({"--random", bad, chart});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_NE(run.err.find("--random"), std::string::npos) << bad;
  }
}

// A chart with stops lists them last, each with its length in milliseconds; the bars and notes
// after a stop come that much later.
TEST(VelmoraDump, ListsStopsLast) {
  TempDir dir;
  // A stop is counted in 192nds of a measure, so 96 is half of one: 1000 ms at 120 BPM. It falls
  // in the middle of measure 1, at 3000 + 1000 = 4000, and moves the note of measure 2 from 5000
  // to 6000.
  const ChildResult run = Dump({dir.Write("stops.bme", "#BPM 120\r\n#STOP01 96\r\n#00109:0001\r\n#00211:01\r\n")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"measure\": 2, \"pos\": 0, \"channel\": 17, \"time\": 6000, \"value\": 0}"),
            std::string::npos)
      << run.out;
  const std::string tail =
      "  \"stops\": [\n    {\"measure\": 1, \"pos\": 0.5, \"channel\": 9, \"time\": 4000, \"value\": 1000}\n  ]\n}\n";
  // Must be an ASSERT: with a shorter output the unsigned subtraction below would wrap and substr
  // would throw.
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
}

// Each chart of tests/tools/dump_cases (and the demo) against the output recorded for it, so
// that work on the loader and the compiler keeps every result to the byte.
TEST(VelmoraDump, OutputMatchesTheRecordedReferences) {
  ScopedEncodingOverride none(nullptr);
  const std::filesystem::path source(VELMORA_SOURCE_DIR);
  const std::filesystem::path cases = source / "tests/tools/dump_cases";
  std::vector<std::filesystem::path> charts = {source / "demo/demo.bme"};
  for (const auto& entry : std::filesystem::directory_iterator(cases)) {
    // The recorded .json files lie in the same folder and are passed over here.
    if (entry.path().extension() == ".bme") charts.push_back(entry.path());
  }
  for (const std::filesystem::path& chart : charts) {
    // The demo's reference is also looked up among the cases, by file name alone, so a case named
    // demo.bme would share it.
    const std::filesystem::path reference = cases / chart.filename().replace_extension(".json");
    const ChildResult run = Dump({chart});
    EXPECT_EQ(run.status, 0) << chart << ": " << run.err;
    // Comparing inside EXPECT_TRUE names the two files on a failure instead of printing both
    // outputs in full.
    EXPECT_TRUE(run.out == ReadFile(reference)) << chart << " differs from " << reference;
  }
}

// A chart of several MiB is read through a view of the file where one can be made, and through
// the buffer while another program holds the file open for writing: both give the same output.
// It ends at a page's end with a line that has no line end, after which a view has no byte.
TEST(VelmoraDump, ALargeChartReadsAlikeThroughAViewAndThroughTheBuffer) {
  std::string text = "#TITLE Large\r\n#BPM 150\r\n#WAV01 a.wav\r\n#WAV0Z b.wav\r\n";
  // A fixed seed and arithmetic that wraps at 32 bits give the same chart on every run.
  uint32_t seed = 1;
  // 1000 measures of 36 lines, each 7 + 128 + 2 = 137 bytes, come to 4,932,000 bytes, which is
  // over the 4 MiB asserted below. Fewer measures or pairs could fall under it.
  for (int m = 0; m < 1000; ++m) {
    for (const char* channel : {"01", "01", "01", "01", "01", "01", "01", "01", "11", "12", "13",
                                "14", "15", "16", "18", "19", "21", "22", "23", "24", "25",
                                "26", "28", "29", "01", "01", "01", "01", "01", "01", "01",
                                "01", "01", "01", "01", "01"}) {
      // Holds '#', three digits, two channel characters and the terminating zero, 7 bytes in all;
      // a measure above 999 would need more room.
      char head[8];
      std::snprintf(head, sizeof head, "#%03d%s", m, channel);
      text += head;
      text += ':';
      for (int pair = 0; pair < 64; ++pair) {
        seed = seed * 1103515245 + 12345;
        // About one pair in eight names a sound; "00" leaves its place empty.
        text += (seed >> 16) % 8 == 0 ? (seed >> 8 & 1 ? "01" : "0Z") : "00";
      }
      text += "\r\n";
    }
  }
  text += "#99901:0Z";
  // The text is 4,932,061 bytes here, 477 past a multiple of 4096, so 3619 zeros bring it to 1205
  // whole pages. They only lengthen the last line with empty places, leaving its 0Z at position 0.
  text.append(4096 - text.size() % 4096, '0');
  ASSERT_GE(text.size(), size_t{4} << 20) << "large enough for a view";
  TempDir dir;
  const std::filesystem::path chart = dir.Write("large.bme", text);
  const ChildResult viewed = Dump({chart});
  // Opened for appending, since a plain ofstream would empty the chart. Nothing is written through
  // it, but it has to stay open until the second Dump has ended.
  std::ofstream writer(chart, std::ios::binary | std::ios::app);
  const ChildResult buffered = Dump({chart});
  EXPECT_EQ(viewed.status, 0) << viewed.err;
  EXPECT_EQ(buffered.status, 0) << buffered.err;
  EXPECT_GT(viewed.out.size(), text.size());
  EXPECT_TRUE(viewed.out == buffered.out);
  EXPECT_NE(viewed.out.find("{\"measure\": 999, \"pos\": 0, \"channel\": 1,"), std::string::npos)
      << "the last line, without its line end, is read";
}

// Status 1 stands for a chart that cannot be read or compiled, and 2 for a wrong command line. In
// both status 1 cases standard output must stay empty, so no partial JSON comes before the error.
TEST(VelmoraDump, ReportsFailuresOnStandardError) {
  TempDir dir;
  const ChildResult missing = Dump({dir.path() / "missing.bme"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("velmora-dump: cannot read"), std::string::npos) << missing.err;

  // The only data line is in measure 0, and such a chart is expected to be refused by the
  // compiler, after it has been read.
  const ChildResult shortChart = Dump({dir.Write("short.bme", "#00011:01\r\n")});
  EXPECT_EQ(shortChart.status, 1);
  EXPECT_EQ(shortChart.out, "");
  EXPECT_NE(shortChart.err.find("does not compile"), std::string::npos) << shortChart.err;

  EXPECT_EQ(Dump({}).status, 2) << "no chart named";
}

}  // namespace
