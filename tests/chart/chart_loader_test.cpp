// Chart loading: header commands, line ends, channel events and positions, tempo, lengths, sounds, images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "chart/channels.h"
#include "platform/kernel32/file_names.h"
#include "tests/chart/chart_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// Loads small chart texts through CBMS::Load and checks the header fields, event lists, measure
// lengths and image and sound slots that come out. The texts are written to a ChartFixture's own
// folder, so expected paths are built from that folder. Load's result is checked first: 0 means
// the file could not be read, otherwise it is the highest measure with data plus 2, so data in
// measure 001 gives 3 and a chart without data gives 2. Events are compared in stored order, which
// is file order, because Compile has not sorted them.
struct Case {
  const char* name;
  std::string text;
  std::function<void(const CBMS&)> check;
};

// Gives every case a fresh fixture, so no header value leaks from one text into the next. The
// bound is 2 because a text of header lines alone already loads with 2. A failed ASSERT leaves
// only this helper, and the cases after it are then skipped.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f;
    ASSERT_GE(f.Load(c.text), 2);
    c.check(*f.chart);
  }
}

// Building a std::string from a null pointer is undefined, so an unset text is turned into a
// visible word that a failed comparison can print.
std::string TextOrNull(const char* text) { return text == nullptr ? "(null)" : text; }

TEST(ChartHeaders, TakesEachCommandOnItsOwnTerms) {
  RunCases({
      {"defaults", "#00111:01\r\n",
       [](const CBMS& c) {
         EXPECT_EQ(c.pszTitle, nullptr);
         EXPECT_EQ(c.pszArtist, nullptr);
         EXPECT_EQ(c.pszGenre, nullptr);
         EXPECT_EQ(c.nPlayer, 0);
         EXPECT_EQ(c.dBpm, 130.0);
         EXPECT_EQ(c.nPlayLevel, 0);
         EXPECT_EQ(c.nRank, 0);
         EXPECT_EQ(c.nVolWav, 100);
         EXPECT_EQ(c.nTotal, 0);
         // A table entry that no line has set holds 130, so a tempo event naming an undefined id
         // still gets a usable tempo.
         for (int id = 0; id < kObjectIdCount; ++id) EXPECT_EQ(c.dBpmTable[id], 130.0) << id;
       }},
      {"every value, keywords in any case",
       CrLf({"#TITLE Song", "#artist Someone ", "#Genre Trance", "#PLAYER 3", "#playlevel 12",
             "#RANK 2", "#VOLWAV 80", "#TOTAL 300", "#bpm 150"}),
       [](const CBMS& c) {
         EXPECT_EQ(TextOrNull(c.pszTitle), "Song");
         EXPECT_EQ(TextOrNull(c.pszArtist), "Someone ") << "trailing blanks belong to the text";
         EXPECT_EQ(TextOrNull(c.pszGenre), "Trance");
         EXPECT_EQ(c.nPlayer, 3);
         EXPECT_EQ(c.nPlayLevel, 12);
         EXPECT_EQ(c.nRank, 2);
         EXPECT_EQ(c.nVolWav, 80);
         EXPECT_EQ(c.nTotal, 300);
         EXPECT_EQ(c.dBpm, 150.0);
       }},
      {"a later line wins", CrLf({"#TITLE First", "#TITLE Second", "#BPM 150", "#BPM 160"}),
       [](const CBMS& c) {
         EXPECT_EQ(TextOrNull(c.pszTitle), "Second");
         EXPECT_EQ(c.dBpm, 160.0);
       }},
      {"a keyword needs its blank and a value", CrLf({"#TITLE", "#TITLE ", "#TITLESong"}),
       [](const CBMS& c) { EXPECT_EQ(c.pszTitle, nullptr); }},
      {"a TAB ends the line", "#TITLE Song\tmore\r\n#WAV01\tkick.wav\r\n",
       [](const CBMS& c) {
         EXPECT_EQ(TextOrNull(c.pszTitle), "Song");
         EXPECT_STREQ(c.szWavPath[1], "") << "#WAV01 alone is too short";
       }},
      {"tempo table, ids up to ZZ", CrLf({"#BPM01 180", "#bpmzz 90.5", "#BPMG1 200", "#BPM00 170"}),
       [](const CBMS& c) {
         EXPECT_EQ(c.dBpmTable[1], 180.0);
         // Ids are two base-36 digits, in either case: zz is 35 * 36 + 35 = 1295, and G1 below is
         // 16 * 36 + 1 = 577.
         EXPECT_EQ(c.dBpmTable[1295], 90.5);
         EXPECT_EQ(c.dBpmTable[577], 200.0) << "G1 is an id of its own";
         EXPECT_EQ(c.dBpmTable[0], 130.0);
         EXPECT_EQ(c.dBpm, 130.0) << "#BPM00 is ignored, not taken as #BPM";
       }},
      {"unusable tempos are ignored",
       CrLf({"#BPM 150", "#BPM 0", "#BPM -5", "#BPM abc", "#BPM 1e999", "#BPM01 0", "#BPM02 -1",
             "#BPM03 1e-310"}),
       [](const CBMS& c) {
         // The bad lines come after #BPM 150, so 150 shows that they leave the earlier value alone
         // and do not reset it to 130. 1e999 overflows a double, and 1e-310 is positive but below
         // the normal range.
         EXPECT_EQ(c.dBpm, 150.0);
         // These stay at 130 although #BPM set 150: the default of the table does not follow the
         // chart's own tempo.
         for (int id : {1, 2, 3}) EXPECT_EQ(c.dBpmTable[id], 130.0) << id;
       }},
  });
}

TEST(ChartLines, EndAtLfCrLfOrZeroByte) {
  const struct {
    const char* name;
    // A std::string, since one text holds zero bytes. Its length is given by hand, 12 + 12 = 24
    // with both zeros, because a plain literal would stop at the first one.
    std::string text;
    const char* title;
  } cases[] = {
      {"CR LF", "#TITLE Song\r\n#00111:0101\r\n", "Song"},
      {"LF alone", "#TITLE Song\n#00111:0101\n", "Song"},
      {"zero bytes", std::string("#TITLE Song\0#00111:0101\0", 24), "Song"},
      {"blank lines and mixed ends", "\r\n\n#TITLE Song\n\r\n\n\r\n#00111:0101", "Song"},
      {"a lone CR stays in the line", "#TITLE So\rng\r\n#00111:0101\r\n", "So\rng"},
      {"last line cut short", "#TITLE Song\r\n#00111:0101", "Song"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f;
    ASSERT_EQ(f.Load(c.text), 3);
    EXPECT_EQ(TextOrNull(f.chart->pszTitle), c.title);
    // Two events show that the title line ended where it should; with a missed line end the
    // channel line would have become part of the title.
    EXPECT_EQ(f.chart->keyList.nStored, 2);
  }
}

TEST(ChartChannels, StoreEventsByPairWithTheirPositions) {
  struct Expected {
    int measure;
    // Fraction of the measure: pair index divided by the number of pairs. In 0001 the second pair
    // is set, index 1 of 2, which gives 0.5.
    double pos;
    // The two decimal digits of the file are kept as hex digits: channel 16 is stored as 0x16,
    // which is 22, not 16.
    int channel;
  };
  const struct {
    const char* name;
    std::string text;
    // What Load must return. A line on an untaken channel still raises it (009 gives 11), but a
    // line of nothing but 00 pairs does not, so measure 001 filled with zeros gives 2.
    int measures;
    std::vector<Expected> keys;
  } cases[] = {
      {"one pair of two", "#00111:0001\r\n", 3, {{1, 0.5, 0x11}}},
      {"only empty pairs", "#00111:00000000\r\n", 2, {}},
      {"an odd last character is ignored", "#00111:010\r\n", 3, {{1, 0.0, 0x11}}},
      {"blanks are characters", "#00111: 1\r\n", 3, {{1, 0.0, 0x11}}},
      {"two lines of one measure and channel",
       CrLf({"#00211:01", "#00211:0101"}),
       4,
       {{2, 0.0, 0x11}, {2, 0.0, 0x11}, {2, 0.5, 0x11}}},
      {"both players and the hidden channels",
       CrLf({"#00116:01", "#00119:01", "#00121:01", "#00129:01", "#00131:01", "#00149:01"}),
       3,
       {{1, 0, 0x16}, {1, 0, 0x19}, {1, 0, 0x21}, {1, 0, 0x29}, {1, 0, 0x31}, {1, 0, 0x49}}},
      {"untaken channels count for the measures only",
       CrLf({"#00905:01", "#00150:01", "#00110:01"}),
       11,
       {}},
      {"underscores are dropped before pairs are read",
       "#00111:0_1_0__1\r\n",
       3,
       {{1, 0.0, 0x11}, {1, 0.5, 0x11}}},
      {"channels must be decimal digits", CrLf({"#0011A:01", "#001 1:01", "#001_1:01"}), 2, {}},
      {"the highest measure", "#99911:01\r\n", 1001, {{999, 0.0, 0x11}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f;
    ASSERT_EQ(f.Load(c.text), c.measures);
    const std::vector<BmsEvent> keys = StoredEvents(f.chart->keyList);
    // Must stop the test on a mismatch, because the loop indexes both vectors with the same i.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].nMeasure, c.keys[i].measure) << "event " << i;
      EXPECT_EQ(keys[i].dPos, c.keys[i].pos) << "event " << i;
      EXPECT_EQ(keys[i].nChannel, c.keys[i].channel) << "event " << i;
    }
    // Nothing may land in a neighbouring list either: channels 05, 10 and 50 are dropped, not sent
    // elsewhere.
    for (const BmsEventList* list : {&f.chart->bgmList, &f.chart->bpmList, &f.chart->bgaList}) {
      EXPECT_EQ(list->nStored, 0);
    }
  }
}

// Lines are walked 64 pairs at a time: events on either side of every boundary, in lines
// shorter and longer than one run, keep their positions.
TEST(ChartChannels, EventsAtEveryRunBoundaryKeepTheirPositions) {
  for (const int pairs : {1, 63, 64, 65, 127, 128, 129, 200}) {
    SCOPED_TRACE("pairs " + std::to_string(pairs));
    std::vector<int> expected;
    // Candidates are on both sides of 64 and 128, plus the last pair. The filter drops those past
    // the end of the line and a last pair already listed: 64 pairs give 0, 1, 62, 63, and 1 pair
    // gives just 0.
    for (const int i : {0, 1, 62, 63, 64, 65, 127, 128, pairs - 1}) {
      if (i < pairs && (expected.empty() || i > expected.back())) expected.push_back(i);
    }
    std::string data(2 * pairs, '0');
    // Sets only the first character of the pair, making it z0, which is 35 * 36 = 1260 and
    // therefore an event; the 00 pairs around it are none.
    for (const int i : expected) data[2 * i] = 'z';
    ChartFixture f;
    ASSERT_EQ(f.Load("#00111:" + data + "\r\n"), 3);
    const std::vector<BmsEvent> keys = StoredEvents(f.chart->keyList);
    ASSERT_EQ(keys.size(), expected.size());
    EXPECT_EQ(f.chart->keyList.nCount, static_cast<int>(expected.size()));
    for (size_t k = 0; k < keys.size(); ++k) {
      // Compared exactly, so the loader has to get the position by one division of index by pair
      // count; adding up steps of 1/65 could drift by a rounding error.
      EXPECT_EQ(keys[k].dPos, static_cast<double>(expected[k]) / pairs) << "event " << k;
    }
  }
}

// The counting pass ends each line in place; the storing pass must still see the lines it
// counted, not the text after a TAB or what removing underscores left behind.
TEST(ChartLines, TheStoringPassSeesTheLinesThatWereCounted) {
  ChartFixture f;
  // The highest measure outside the cut text is 002, hence 4. Were the text after a TAB read,
  // measures 003 and 004 would raise the result.
  ASSERT_EQ(f.Load(CrLf({"#TITLE Song\t#00311:0101", "#00211:01_01\t#00411:01", "#BPM 150\t#BPM 90",
                         "#00211:0_1", "#00111:01__\r"})),
            4);
  const CBMS& c = *f.chart;
  EXPECT_EQ(TextOrNull(c.pszTitle), "Song");
  EXPECT_EQ(c.dBpm, 150.0);
  const std::vector<BmsEvent> keys = StoredEvents(c.keyList);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(c.keyList.nCount, 4);
  const struct {
    int measure;
    // 01_01 becomes 0101 with events at 0 and 0.5, and 0_1 becomes 01. The last line is left as 01
    // and a lone CR, an odd character that makes no pair, so its event stays at 0.
    double pos;
  } expected[] = {{2, 0.0}, {2, 0.5}, {2, 0.0}, {1, 0.0}};
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].nMeasure, expected[i].measure) << "event " << i;
    EXPECT_EQ(keys[i].dPos, expected[i].pos) << "event " << i;
  }
}

TEST(ChartChannels, BothPassesAgreeOnWhatALineHolds) {
  // Lines that the two passes of an older reader saw differently: each list must hold
  // exactly what was counted for it (tempo events may be dropped after counting).
  ChartFixture f;
  // Only some lines count: 0_1_0_1 gives two key events and __ none, zzG1 gives two background
  // sounds, and the lines with a bad channel or a measure number one digit short give nothing.
  ASSERT_GT(f.Load(CrLf({"#00111:0_1_0_1", "#001_1:0101", "#001 1:01", "#0011A:01", "#00101:zzG1",
                         "#00111:__", "#00104:0a", "#00103:0G01", "#00108:aa", "#00102:0.5",
                         "#00102:_0.75", "#0011:0101"})),
            0);
  const CBMS& c = *f.chart;
  EXPECT_EQ(c.keyList.nStored, 2);
  EXPECT_EQ(c.bgmList.nStored, 2);
  EXPECT_EQ(c.bgaList.nStored, 1);
  EXPECT_EQ(c.bpmList.nStored, 2) << "0G reads as tempo 0 and is dropped; 01 and aa remain";
  EXPECT_EQ(c.nLengthsStored, 2);
  for (const BmsEventList* list : {&c.bgmList, &c.bgaList, &c.keyList}) {
    EXPECT_EQ(list->nStored, list->nCount);
  }
  // The count is made before tempos are judged, so it includes the dropped 0G. For this list
  // nCount can exceed nStored, and a walk over the events has to end at nStored.
  EXPECT_EQ(c.bpmList.nCount, 3);
  EXPECT_EQ(c.nLengths, 2);
}

TEST(ChartTempoEvents, CarryTheirBpmOrAreDropped) {
  ChartFixture f;
  ASSERT_GT(f.Load(CrLf({"#BPM01 180", "#BPMG1 200", "#00103:00FF", "#00103:0G", "#00103:-1",
                         "#00108:01", "#00208:02", "#00208:00G1"})),
            0);
  const std::vector<BmsEvent> events = StoredEvents(f.chart->bpmList);
  ASSERT_EQ(events.size(), 4u) << "0G (tempo 0) and -1 are not stored";
  const struct {
    int measure;
    double pos;
    int channel;
    // Channel 03 holds the tempo itself in hex, so FF is 255. Channel 08 holds a base-36 id into
    // the #BPM table: 01 gives 180, G1 gives 200, and 02, which no line defines, gives the default
    // 130.
    double bpm;
  } expected[] = {{1, 0.5, 3, 255.0}, {1, 0.0, 8, 180.0}, {2, 0.0, 8, 130.0}, {2, 0.5, 8, 200.0}};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].nMeasure, expected[i].measure) << i;
    EXPECT_EQ(events[i].dPos, expected[i].pos) << i;
    EXPECT_EQ(events[i].nChannel, expected[i].channel) << i;
    EXPECT_EQ(events[i].dBpmValue, expected[i].bpm) << i;
  }
}

TEST(ChartLengths, TakesPositiveFiniteLengths) {
  ChartFixture f;
  ASSERT_GT(f.Load(CrLf({"#00102:0.75", "#00202:0", "#00302:-1", "#00402:1e999", "#00502:x",
                         "#00602:1.5"})),
            0);
  const CBMS& c = *f.chart;
  // Stored lengths are packed without gaps, so the index is not the measure: of six lines two
  // remain, and entry 1 belongs to measure 6.
  ASSERT_EQ(c.nLengthsStored, 2);
  EXPECT_EQ(c.pLengths[0].nMeasure, 1);
  EXPECT_EQ(c.pLengths[0].dLength, 0.75);
  EXPECT_EQ(c.pLengths[1].nMeasure, 6);
  EXPECT_EQ(c.pLengths[1].dLength, 1.5);
  EXPECT_EQ(c.nMeasures, 8) << "ignored length lines still count for the measures";
}

TEST(ChartResources, SoundsAreFoundThroughTheResolver) {
  ChartFixture f;
  // The file on disk differs from the chart's spelling in both case and separator, so only the
  // resolver can match the two.
  f.dir.Write("sound/kick.wav", "RIFF");
  ASSERT_GT(f.Load(CrLf({"#WAV01 sound\\Kick.WAV", "#00111:0102"})), 0);
  // The chart keeps the name as written behind its own folder; backslash and capitals remain until
  // the name is resolved.
  const std::string expected = f.dir.path().string() + "/sound\\Kick.WAV";
  EXPECT_EQ(std::string(f.chart->szWavPath[1]), expected);

  CDSBuffer* sound = f.sound->pBuffer[1];
  ASSERT_NE(sound, nullptr) << "the slot keeps its sound whether or not it loaded";
  EXPECT_EQ(std::string(sound->szFileName), expected);
  std::string resolved;
  ASSERT_TRUE(ResolveFileName(sound->szFileName, resolved));
  EXPECT_EQ(resolved, f.dir.path().string() + "/sound/kick.wav");

  const std::vector<BmsEvent> keys = StoredEvents(f.chart->keyList);
  ASSERT_EQ(keys.size(), 2u);
  // The event points at the object in the device's slot, so that object has to stay in place as
  // long as the event is used.
  EXPECT_EQ(keys[0].pTarget, sound);
  EXPECT_EQ(keys[1].pTarget, nullptr) << "no #WAV02: an empty slot";
}

TEST(ChartResources, ObjectIdsRunTo_ZZ_AndPathsAreNeverCut) {
  ChartFixture f;
  // Longer than a path slot takes. For id 03 the refused line leaves the earlier three.wav in
  // place, and for id 04 the slot stays empty.
  const std::string longName(300, 'n');
  ASSERT_GT(f.Load(CrLf({"#WAV00 zero.wav", "#WAV01 one.wav", "#WAVG1 g1.wav", "#wavzz zz.wav",
                         "#BMP00 zero.bmp", "#BMPzz zz.bmp", "#WAV02nospace.wav", "#WAV03 three.wav",
                         "#WAV03 " + longName, "#WAV04 " + longName, "#PATH_WAV other",
                         "#WAV05 five.wav", "#BMP05 five.bmp", "#00111:01G1ZZ"})),
            0);
  const CBMS& c = *f.chart;
  const std::string dir = f.dir.path().string() + "/";
  EXPECT_STREQ(c.szWavPath[0], "") << "#WAV00 is ignored";
  EXPECT_EQ(std::string(c.szWavPath[1]), dir + "one.wav");
  EXPECT_EQ(std::string(c.szWavPath[577]), dir + "g1.wav") << "G1 does not overwrite 01";
  EXPECT_EQ(std::string(c.szWavPath[1295]), dir + "zz.wav");
  EXPECT_EQ(std::string(c.szBmpPath[0]), dir + "zero.bmp") << "#BMP00 is taken";
  EXPECT_EQ(std::string(c.szBmpPath[1295]), dir + "zz.bmp");
  EXPECT_STREQ(c.szWavPath[2], "") << "no blank after the id";
  EXPECT_EQ(std::string(c.szWavPath[3]), dir + "three.wav")
      << "a path too long is refused, not cut";
  EXPECT_STREQ(c.szWavPath[4], "");
  // The given folder replaces the chart's own, is joined with a backslash, and applies to #BMP
  // lines as well as #WAV lines.
  EXPECT_STREQ(c.szWavPath[5], "other\\five.wav") << "#PATH_WAV holds for the lines after it";
  EXPECT_STREQ(c.szBmpPath[5], "other\\five.bmp");

  const std::vector<BmsEvent> keys = StoredEvents(c.keyList);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].pTarget, f.sound->pBuffer[1]);
  EXPECT_EQ(keys[1].pTarget, f.sound->pBuffer[577]);
  EXPECT_EQ(keys[2].pTarget, f.sound->pBuffer[1295]);
  // Also rules out that both slots are null, in which case the pointer comparisons above would
  // pass without proving anything.
  EXPECT_NE(f.sound->pBuffer[1], f.sound->pBuffer[577]);
}

TEST(ChartResources, ABareChartNameLooksInTheWorkingDirectory) {
  ChartFixture f;
  // Written directly, because the fixture's Load would pass a full path and the case under test is
  // a name without a folder.
  f.dir.Write("chart.bme", "#WAV01 kick.wav\r\n#00111:01\r\n");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(f.dir.path().c_str()), 0);
  // The working directory belongs to the whole process. The result is kept and checked only after
  // the old directory is restored, so a failed check cannot strand later tests in this folder.
  const int measures = f.chart->Load("chart.bme", 0);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(measures, 3);
  EXPECT_STREQ(f.chart->szWavPath[1], "kick.wav");
}

TEST(ChartBga, DefinitionsAreReadAndClamped) {
  ChartFixture f;
  // The fields are image id, source left, top, right, bottom, then an optional destination x and
  // y. #BGA05 has only three of the four source numbers and is ignored as a whole, as is #BGA04
  // with no blank after its id.
  ASSERT_GT(f.Load(CrLf({"#BGA01 02 0 0 300 100 10 20", "#BGA02 03 -5 -7 400 300 -1 -2",
                         "#BGA03 04 10 20 100 120", "#bgazz 0a 1 2 3 4 5 6789",
                         "#BGA04x05 0 0 10 10 0 0", "#BGA05 06 1 2 3", "#00111:01"})),
            0);
  const struct {
    int id;
    // The image id comes last here, though it is first in the line. Source edges are clamped to
    // 0..256, so -5 becomes 0 and 300 becomes 256; destinations are not, so -1 and 6789 pass
    // through. A missing destination is 0, 0.
    BgaDef def;
  } cases[] = {
      {1, {0, 0, 256, 100, 10, 20, 2}}, {2, {0, 0, 256, 256, -1, -2, 3}},
      {3, {10, 20, 100, 120, 0, 0, 4}}, {1295, {1, 2, 3, 4, 5, 6789, 10}},
      {4, {0, 0, 0, 0, 0, 0, 0}},       {5, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const BgaDef& d = f.chart->bgaDefs[c.id];
    // Compared as one vector so that a failure prints all seven numbers together.
    EXPECT_EQ(std::vector<int>(
                  {d.nSrcLeft, d.nSrcTop, d.nSrcRight, d.nSrcBottom, d.nDstX, d.nDstY, d.nBmp}),
              std::vector<int>({c.def.nSrcLeft, c.def.nSrcTop, c.def.nSrcRight, c.def.nSrcBottom,
                                c.def.nDstX, c.def.nDstY, c.def.nBmp}))
        << "BGA id " << c.id;
  }
}

TEST(ChartBga, EventsShowAPlainImageOrACut) {
  ChartFixture f;
  // Images already in their slots stand for images the chart loaded; the chart names none of
  // these ids in a #BMP line, so it does not reload them.
  for (int id : {1, 2, 5, 576}) f.draw->pImage[id] = new CDIB;
  ASSERT_GT(f.Load(CrLf({"#BGA02 03 0 0 10 10 0 0", "#BGA05 00 0 0 10 10 0 0", "#00104:01",
                         "#00106:02", "#00107:05", "#00104:G0", "#00106:03"})),
            0);
  const CBMS& c = *f.chart;
  const struct {
    // A cut is marked by adding 0xF00 to the channel, so 06 becomes 0xF06. The mark tells what
    // pTarget points to: a definition when it is there, an image when it is not.
    int channel;
    const void* target;
  } expected[] = {
      {0x04, f.draw->pImage[1]},    // no #BGA01: the whole image
      {0xF06, &c.bgaDefs[2]},       // a #BGA with a source image: the cut
      {0x07, f.draw->pImage[5]},    // a #BGA whose source is 00 leaves the plain image
      {0x04, f.draw->pImage[576]},  // ids above FZ show their image too
      {0xF06, &c.bgaDefs[3]},       // no image loaded: the (empty) definition
  };
  const std::vector<BmsEvent> events = StoredEvents(c.bgaList);
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].nChannel, expected[i].channel) << "event " << i;
    EXPECT_EQ(events[i].pTarget, expected[i].target) << "event " << i;
  }
}

TEST(ChartLoad, MeasureOffsetShiftsEveryEventAndTheMeasureCount) {
  ChartFixture f;
  // The offset is added before the count is made: 998 + 1 = 999, and 999 + 2 = 1001.
  ASSERT_EQ(f.Load(CrLf({"#00011:01", "#00102:0.5", "#99811:01"}), "chart.bme", 1), 1001);
  EXPECT_EQ(StoredEvents(f.chart->keyList)[0].nMeasure, 1);
  // Length lines have to shift along with the events, or the shortened measure would no longer be
  // the one it was written for.
  EXPECT_EQ(f.chart->pLengths[0].nMeasure, 2);
  EXPECT_EQ(StoredEvents(f.chart->keyList)[1].nMeasure, 999);

  ChartFixture back;
  // Measure 000 would become -1 and is dropped; 002 becomes 1 and 999 becomes 998, so the result
  // is 998 + 2 = 1000.
  ASSERT_EQ(back.Load(CrLf({"#00011:01", "#00211:01", "#99911:01"}), "chart.bme", -1), 1000);
  ASSERT_EQ(back.chart->keyList.nStored, 2) << "a measure shifted below 0 is dropped";
  EXPECT_EQ(StoredEvents(back.chart->keyList)[0].nMeasure, 1);
  EXPECT_EQ(StoredEvents(back.chart->keyList)[1].nMeasure, 998);
}

TEST(ChartLoad, FailsOnlyWhenTheFileCannotBeRead) {
  LogCapture log;
  ChartFixture f;
  const std::string missing = f.dir.path().string() + "/missing.bme";
  EXPECT_EQ(f.chart->Load(missing.c_str(), 0), 0);
  EXPECT_EQ(log.text(), "CBMS::Load -> LoadError=" + missing + "\n");
  EXPECT_EQ(f.chart->nMeasures, 0);

  // Without this the second comparison would also see the message of the first failure.
  log.clear();
  EXPECT_EQ(f.chart->Load(f.dir.path().c_str(), 0), 0) << "a folder is no chart";
  EXPECT_EQ(log.text(), "CBMS::Load -> LoadError=" + f.dir.path().string() + "\n");

  ChartFixture empty;
  EXPECT_EQ(empty.Load(""), 2) << "an empty file loads";
  // Compile returns 1 when there is no data beyond measure 000. Load cannot tell this apart, since
  // it gives 2 for the empty file and for the chart below alike.
  EXPECT_EQ(empty.chart->Compile(), 1);
  ChartFixture first;
  EXPECT_EQ(first.Load("#00011:01\r\n#TITLE x\r\n"), 2) << "data in measure 000 only";
  EXPECT_EQ(first.chart->Compile(), 1);
  // No measure table exists after that result, so it has to be checked before pMeasures is read.
  EXPECT_EQ(first.chart->pMeasures, nullptr);
}

TEST(ChartLoad, ASecondLoadStartsAfresh) {
  ChartFixture f;
  ASSERT_EQ(f.Load(CrLf({"#TITLE One", "#BPM01 180", "#00511:0101", "#00102:0.5"})), 7);
  // 3 and not 7: the highest measure starts over too, and is not carried on from the first chart's
  // 005.
  ASSERT_EQ(f.Load(CrLf({"#00111:01", "#00108:01"}), "two.bme"), 3);
  const CBMS& c = *f.chart;
  EXPECT_EQ(c.pszTitle, nullptr);
  EXPECT_EQ(c.keyList.nCount, 1);
  EXPECT_EQ(c.keyList.nStored, 1);
  EXPECT_EQ(c.nLengths, 0);
  // The second chart uses id 01 without defining it. 130 shows that the 180 of the first chart was
  // cleared from the table.
  EXPECT_EQ(StoredEvents(c.bpmList)[0].dBpmValue, 130.0);
  EXPECT_EQ(f.chart->Compile(), 0);
}

}  // namespace
