// #RANDOM, #IF and their kin: which lines a load reads, with the random values fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel32/random.h"
#include "tests/chart/chart_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// Each branch of a case's chart holds one key line whose channel names it: A is channel 11,
// B 12, C 13, D 14.
const std::string kA = "#00111:01", kB = "#00112:01", kC = "#00113:01", kD = "#00114:01";

// The letter comes from the channel's distance to 0x11, so an event on 0x12 adds 'B'. That holds
// only while the charts use the four key lines above.
std::string BranchesRead(const CBMS& chart) {
  std::string read;
  for (const BmsEvent& e : StoredEvents(chart.keyList)) read += char('A' + e.nChannel - 0x11);
  return read;
}

// Copying exactly nRandomCount values lets one vector comparison check both how many values were
// kept and what they are.
std::vector<int32_t> ValuesTaken(const CBMS& chart) {
  return std::vector<int32_t>(chart.nRandomValues, chart.nRandomValues + chart.nRandomCount);
}

// `fixed` and `taken` differ when a value comes from #SETRANDOM: that case supplies only {3} for
// its one draw, yet the chart keeps {2, 3}.
struct Case {
  const char* name;
  std::vector<std::string> lines;
  std::vector<int32_t> fixed;  // the values of the draws, in order
  std::string read;            // the branches read, in file order
  std::vector<int32_t> taken;  // the values the chart keeps
};

// Ties the fixed values to a scope. They are set for the whole platform layer and not for one
// chart, so they have to be taken back before other tests draw.
class FixedRandom {
 public:
  explicit FixedRandom(const std::vector<int32_t>& values) {
    PlatformRandomUseFixed(values.data(), static_cast<int>(values.size()));
  }
  // Runs also when a failed ASSERT leaves the test early, so the fixed values don't reach the next
  // test.
  ~FixedRandom() { PlatformRandomUseReal(); }
};

// Checks each case twice: the letters show which branches were read, and the kept values show
// which #RANDOM lines took effect. With {1, 2} in the nested case, the outer block takes 1 and
// opens its first branch, the inner one takes 2 and reads B, and the outer #IF 2 then drops C.
TEST(ChartControlFlow, ReadsTheBranchesThatTheValuesChoose) {
  // The values are used up in order, so a draw too many shows. In the case with a nested #RANDOM
  // in a branch not read, the outer value 2 skips the inner block, and the 3 is left for the last
  // #RANDOM, which reads D.
  const std::vector<Case> cases = {
      {"two branches, first", {"#RANDOM 2", "#IF 1", kA, "#ENDIF", "#IF 2", kB, "#ENDIF"}, {1}, "A", {1}},
      {"two branches, second", {"#RANDOM 2", "#IF 1", kA, "#ENDIF", "#IF 2", kB, "#ENDIF"}, {2}, "B", {2}},
      {"lines outside the block are read",
       {kD, "#RANDOM 2", "#IF 1", kA, "#ENDIF", "#ENDRANDOM", kC}, {2}, "DC", {2}},
      {"#ELSEIF", {"#RANDOM 3", "#IF 1", kA, "#ELSEIF 2", kB, "#ELSE", kC, "#ENDIF"}, {2}, "B", {2}},
      {"#ELSE", {"#RANDOM 3", "#IF 1", kA, "#ELSEIF 2", kB, "#ELSE", kC, "#ENDIF"}, {3}, "C", {3}},
      {"only the first branch that matches",
       {"#RANDOM 2", "#IF 1", kA, "#ELSEIF 1", kB, "#ELSE", kC, "#ENDIF"}, {1}, "A", {1}},
      {"nested #RANDOM, inner value 2",
       {"#RANDOM 2", "#IF 1", "#RANDOM 2", "#IF 1", kA, "#ENDIF", "#IF 2", kB, "#ENDIF", "#ENDRANDOM",
        "#ENDIF", "#IF 2", kC, "#ENDIF", "#ENDRANDOM"},
       {1, 2}, "B", {1, 2}},
      {"nested #RANDOM in a branch not read draws nothing",
       {"#RANDOM 2", "#IF 1", "#RANDOM 2", "#IF 1", kA, "#ENDIF", "#ENDRANDOM", "#ENDIF", "#ENDRANDOM",
        "#RANDOM 3", "#IF 3", kD, "#ENDIF", "#ENDRANDOM"},
       {2, 3}, "D", {2, 3}},
      {"#IF in an #IF tests the same value",
       {"#RANDOM 2", "#IF 1", "#IF 1", kA, "#ENDIF", "#IF 2", kB, "#ENDIF", "#ENDIF"}, {1}, "A", {1}},
      {"three levels deep",
       {"#RANDOM 2", "#IF 2", "#RANDOM 3", "#IF 3", "#RANDOM 2", "#IF 1", kA, "#ELSE", kB, "#ENDIF",
        "#ENDRANDOM", "#ENDIF", "#ENDRANDOM", "#ENDIF"},
       {2, 3, 2}, "B", {2, 3, 2}},
      {"#END IF, commands in any case",
       {"#random 2", "#if 2", kA, "#end if", "#Endrandom", kB}, {2}, "AB", {2}},
      {"#SETRANDOM sets the value without a draw",
       {"#SETRANDOM 2", "#IF 2", kA, "#ENDIF", "#ENDRANDOM", "#RANDOM 3", "#IF 3", kB, "#ENDIF"},
       {3}, "AB", {2, 3}},
      {"a given value outside 1..n takes the #ELSE",
       {"#RANDOM 2", "#IF 1", kA, "#ELSEIF 2", kB, "#ELSE", kC, "#ENDIF"}, {5}, "C", {5}},
      {"#IF without #RANDOM tests 0: only its #ELSE", {"#IF 1", kA, "#ELSE", kB, "#ENDIF", kC}, {}, "BC", {}},
      {"#ENDIF with no #IF open is ignored",
       {"#ENDIF", kA, "#RANDOM 2", "#IF 1", kB, "#ENDIF", "#ENDIF", kC}, {2}, "AC", {2}},
      {"#ELSE with no #IF open is ignored", {"#ELSE", kA, "#ENDRANDOM", kB}, {}, "AB", {}},
      {"#ENDRANDOM ends the #IF left open in it",
       {"#RANDOM 2", "#IF 1", kA, "#ENDRANDOM", kB}, {2}, "B", {2}},
      {"#ENDIF ends a #RANDOM left open in it",
       {"#RANDOM 2", "#IF 1", "#RANDOM 2", "#IF 2", kA, "#ENDIF", "#ENDIF", kB}, {1, 2}, "AB", {1, 2}},
      {"a block open at the end drops the rest", {"#RANDOM 2", "#IF 1", kA}, {2}, "", {2}},
      {"#RANDOM without #ENDRANDOM: the next one nests",
       {"#RANDOM 2", "#IF 1", kA, "#ENDIF", "#RANDOM 2", "#IF 2", kB, "#ENDIF"}, {1, 2}, "AB", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must stand before the load, since the values are drawn while the lines are read. Being
    // inside the loop, it starts each case at its own first value.
    FixedRandom fixed(c.fixed);
    ChartFixture f;
    ASSERT_GE(f.Load(CrLf(c.lines)), 2);
    EXPECT_EQ(BranchesRead(*f.chart), c.read);
    EXPECT_EQ(ValuesTaken(*f.chart), c.taken);
  }
}

// Both passes drop the lines of a branch not read: resource definitions (counting pass), header
// values and measure lengths (storing pass) and channel lines alike.
TEST(ChartControlFlow, DropsEveryKindOfLineInABranchNotRead) {
  // The value 2 drops the #IF 1 branch, which holds one line of each kind, and reads the second
  // title.
  FixedRandom fixed({2});
  ChartFixture f;
  // The file exists, so an empty path in slot 1 can't be put down to a missing file.
  f.dir.Write("a.wav", "");
  ASSERT_GE(f.Load(CrLf({"#RANDOM 2", "#IF 1", "#TITLE One", "#WAV01 a.wav", "#BPM 90", "#00102:0.5",
                         "#00203:FF", "#00101:01", "#ENDIF", "#IF 2", "#TITLE Two", "#ENDIF", kA})),
            2);
  ASSERT_EQ(f.chart->Compile(), 0);
  EXPECT_STREQ(f.chart->pszTitle, "Two");
  EXPECT_EQ(f.chart->szWavPath[1][0], '\0');
  // 130 is the tempo the chart has when no #BPM line is read; the dropped line would have made it
  // 90.
  EXPECT_EQ(f.chart->dBpm, 130.0);
  EXPECT_EQ(f.chart->pMeasures[1].dLength, 1.0);
  EXPECT_EQ(f.chart->bpmList.nStored, 0);
  EXPECT_EQ(f.chart->bgmList.nStored, 0);
  // The highest measure read is 1, from A's line. The dropped #00203 line names measure 2 and must
  // not raise the count.
  EXPECT_EQ(f.chart->nMeasures, 3) << "lines not read raise no measure";
}

// Without fixed values every load draws anew, within 1..n; the chart says which it took, and so
// does the log.
TEST(ChartControlFlow, DrawsWithinTheRangeAndLogsTheValues) {
  PlatformRandomUseReal();
  // Indexed by the value itself, so slot 0 stays unused.
  bool seen[4] = {};
  // With even draws, the chance that 64 loads miss one of the three values is about 3 * (2/3)^64,
  // or 2 in 10^11.
  for (int load = 0; load < 64; ++load) {
    ChartFixture f;
    // Made anew before each load, so the text searched below can only hold this load's values.
    LogCapture log;
    // #RANDOM 1 can only give 1, so D is read on every load and shows that a second draw is kept
    // and logged after the first.
    ASSERT_GE(f.Load(CrLf({"#RANDOM 3", "#IF 1", kA, "#ENDIF", "#IF 2", kB, "#ENDIF", "#IF 3", kC,
                           "#ENDIF", "#RANDOM 1", "#IF 1", kD, "#ENDIF"})),
              2);
    ASSERT_EQ(f.chart->nRandomCount, 2);
    const int32_t value = f.chart->nRandomValues[0];
    // Stops the test before a value out of range is used as an index into `seen`.
    ASSERT_TRUE(value >= 1 && value <= 3) << value;
    seen[value] = true;
    EXPECT_EQ(f.chart->nRandomValues[1], 1);
    // A value of 2, for example, must read "BD".
    EXPECT_EQ(BranchesRead(*f.chart), std::string(1, char('A' + value - 1)) + "D");
    EXPECT_NE(log.text().find("CBMS::Load -> Random=" + std::to_string(value) + ",1\n"),
              std::string::npos)
        << log.text();
  }
  EXPECT_TRUE(seen[1] && seen[2] && seen[3]) << "64 draws of 1..3 came out the same";
}

TEST(ChartControlFlow, ChartsWithoutRandomLogNothingOfIt) {
  ChartFixture f;
  LogCapture log;
  ASSERT_GE(f.Load(CrLf({kA})), 2);
  EXPECT_EQ(f.chart->nRandomCount, 0);
  // Searches for the bare word, so a line with an empty list of values would fail too.
  EXPECT_EQ(log.text().find("Random"), std::string::npos);
}

}  // namespace
