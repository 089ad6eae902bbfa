// Long notes: channels 5x/6x and #LNOBJ paired into heads and tails, and their play list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/chart/chart_fixture.h"

namespace {

// The place of one event, with the channel it has after loading, which for an #LNOBJ tail isn't
// the one written in the chart.
struct End {
  int measure;
  double pos;
  int channel;
  bool operator==(const End& o) const { return measure == o.measure && pos == o.pos && channel == o.channel; }
};

// std::to_string writes six decimals, so a position such as 2.0 / 3 is compared as 0.666667 and
// not bit by bit. The channel comes out in decimal: {1, 0.5, 0x51} reads "1/0.500000/81".
std::string Text(const End& e) {
  return std::to_string(e.measure) + "/" + std::to_string(e.pos) + "/" + std::to_string(e.channel);
}

// Keeps the order of pLongNotes, so comparing the text checks the order of the notes as well as
// their ends.
std::string Notes(const CBMS& chart) {
  std::string text;
  for (int i = 0; i < chart.nLongNotes; ++i) {
    const BmsLongNote& n = chart.pLongNotes[i];
    text += Text({n.head.nMeasure, n.head.dPos, n.head.nChannel}) + "-" +
            Text({n.tail.nMeasure, n.tail.dPos, n.tail.nChannel}) + " ";
  }
  return text;
}

std::string Keys(const CBMS& chart) {
  std::string text;
  for (const BmsEvent& e : SortedEvents(chart.keyList)) text += Text({e.nMeasure, e.dPos, e.nChannel}) + " ";
  return text;
}

// Has to write exactly the form that Notes writes, down to the trailing space, because the two
// texts are compared whole.
std::string Pairs(const std::vector<std::pair<End, End>>& notes) {
  std::string text;
  for (const auto& [head, tail] : notes) text += Text(head) + "-" + Text(tail) + " ";
  return text;
}

// The counterpart of Keys, bound to its form in the same way.
std::string Ends(const std::vector<End>& ends) {
  std::string text;
  for (const End& e : ends) text += Text(e) + " ";
  return text;
}

// An #LNOBJ tail moves up by 0x40, from 0x11 to 0x51, and stays in the key list even when it ends
// nothing. In "ZZ01ZZZZ" the ZZ at 0 has no key before it, the one at 0.5 closes the 01 at 0.25,
// and the one at 0.75 finds that head already used. Events written on 5x and 6x pair by their
// order on the channel, whatever their ids, and never enter the key list.
TEST(ChartLongNotes, PairHeadsAndTailsOfBothForms) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::pair<End, End>> notes;
    std::vector<End> keys;  // the key list, in time order
  } cases[] = {
      {"5x: a head and the next event on the channel", {"#00151:01000200"}, {{{1, 0, 0x51}, {1, 0.5, 0x51}}}, {}},
      {"5x and 6x: each channel pairs its own",
       {"#00151:0101", "#00152:00010001", "#00161:01", "#00261:01", "#00151:0000000001000100"},
       {{{1, 0, 0x51}, {1, 0.5, 0x51}},
        {{1, 0, 0x61}, {2, 0, 0x61}},
        {{1, 0.25, 0x52}, {1, 0.75, 0x52}},
        {{1, 0.5, 0x51}, {1, 0.75, 0x51}}},
       {}},
      {"5x: a tail on the next measure's line", {"#00151:0001", "#00251:01"}, {{{1, 0.5, 0x51}, {2, 0, 0x51}}}, {}},
      {"5x: a head without a tail is a note of no length",
       {"#00151:010001", "#00359:01"},
       {{{1, 0, 0x51}, {1, 2.0 / 3, 0x51}}, {{3, 0, 0x59}, {3, 0, 0x59}}},
       {}},
      {"#LNOBJ: the key event before the tail is the head",
       {"#LNOBJ ZZ", "#00111:0100ZZ00", "#00112:01"},
       {{{1, 0, 0x11}, {1, 0.5, 0x51}}},
       {{1, 0, 0x11}, {1, 0, 0x12}, {1, 0.5, 0x51}}},
      {"#LNOBJ: a tail on the next measure's line, in lower case",
       {"#lnobj zz", "#00121:0001", "#00221:zz"},
       {{{1, 0.5, 0x21}, {2, 0, 0x61}}},
       {{1, 0.5, 0x21}, {2, 0, 0x61}}},
      {"#LNOBJ: a tail with no head, and a second tail, end nothing",
       {"#LNOBJ ZZ", "#00111:ZZ01ZZZZ"},
       {{{1, 0.25, 0x11}, {1, 0.5, 0x51}}},
       {{1, 0, 0x51}, {1, 0.25, 0x11}, {1, 0.5, 0x51}, {1, 0.75, 0x51}}},
      {"#LNOBJ: channels other than the played keys keep the id as it is",
       {"#LNOBJ ZZ", "#00101:ZZ", "#00131:01ZZ", "#00211:01"},
       {},
       {{1, 0, 0x31}, {1, 0.5, 0x31}, {2, 0, 0x11}}},
      {"without #LNOBJ the id is a key like any other", {"#00111:01ZZ"}, {}, {{1, 0, 0x11}, {1, 0.5, 0x11}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f;
    ASSERT_EQ(f.LoadAndCompile(CrLf(c.lines)), 0);
    EXPECT_EQ(Notes(*f.chart), Pairs(c.notes));
    EXPECT_EQ(Keys(*f.chart), Ends(c.keys));
  }
}

// Heads and tails are timed as the notes of their positions are, and the play list gives each
// long note, in the order of the heads (at one time, by channel), a head that plays its sound (channels 5x/6x only: a key record plays an #LNOBJ
// head) and a tail that plays nothing.
TEST(ChartLongNotes, AreTimedAndBecomePairsOfPlayRecords) {
  // Measure 1 starts at 3000. Its first half at tempo 120 takes 1000, so the #LNOBJ tail at 0.5
  // falls at 4000. There F0, which is 240, doubles the tempo, the second half takes 500, and
  // measure 2 starts at 4500 with the other tail.
  ChartFixture f;
  f.dir.Write("a.wav", "");
  ASSERT_EQ(f.LoadAndCompile(CrLf({"#BPM 120", "#WAV01 a.wav", "#LNOBJ 02", "#00103:00F0", "#00151:0100",
                                   "#00251:01", "#00112:01", "#00112:0002"})),
            0);
  ASSERT_EQ(f.chart->nLongNotes, 2);
  PlayRecord* list = nullptr;
  int count = 0;
  f.chart->GetLongNotePlayList(&list, &count);
  // Two records for each long note; the loop below relies on there being four.
  ASSERT_EQ(count, 4);
  CDSBuffer* sound = f.sound->pBuffer[1];
  // With a null buffer, the comparison of the 0x51 head's target would also pass for a head that
  // plays nothing.
  ASSERT_NE(sound, nullptr);
  // Each tail follows its own head, so the times don't rise through the list. Both heads are at
  // 3000, and the lower channel, 0x12, comes first.
  const struct {
    int channel;
    int time;
    void* target;
  } expected[] = {{0x12, 3000, nullptr}, {0x52, 4000, nullptr}, {0x51, 3000, sound}, {0x51, 4500, nullptr}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].nChannel, expected[i].channel);
    EXPECT_EQ(list[i].nTime, expected[i].time);
    EXPECT_EQ(list[i].pTarget, expected[i].target);
  }
  // The list belongs to the caller, who gives it back through FreePlayList.
  CBMS::FreePlayList(&list, &count);
}

}  // namespace
