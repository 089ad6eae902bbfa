// ChartControlFlow: the control commands of a chart, which choose the lines that are read.
//
//   #RANDOM n        a value drawn from 1..n (platform/kernel32/random.h) for the #IFs after it
//   #SETRANDOM n     the same, with the value n
//   #IF n            the lines up to its #ELSEIF, #ELSE or #ENDIF are read when the value is n
//   #ELSEIF n        ... when the value is n and no branch of its #IF was read before
//   #ELSE            ... when no branch of its #IF was read before
//   #ENDIF, #END IF  ends the innermost #IF, and any #RANDOM left open inside it
//   #ENDRANDOM       ends the innermost #RANDOM, and any #IF left open inside it
//
// Blocks nest to any depth. An #IF tests the value of the innermost #RANDOM around it; inside
// a branch not read, every line is dropped, an #IF reads none of its branches and a #RANDOM
// draws nothing (so the values drawn are those of the #RANDOMs read, in file order). Where
// charts go beyond the command references: an #IF with no #RANDOM around it tests the value 0,
// so that only its #ELSE is read; an #ELSEIF, #ELSE or #ENDIF with no #IF open, and an
// #ENDRANDOM with no #RANDOM open, are ignored; a block still open at the end of the chart ends
// there. The counting pass of CBMS::Load asks Reading() for every line and keeps only those
// read, so the storing pass sees the same lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chart/chart.h"
#include "chart/loader/header_keywords.h"
#include "platform/kernel32/random.h"

constexpr int kMaxRandomValues = kChartRandomValues;
static_assert(kMaxRandomValues <= kMaxFixedRandomValues, "a reload can fix every value kept");

class ChartControlFlow {
 public:
  // Takes a header line (zero-terminated, '#' first) when its keyword (FindHeaderKeyword) is
  // a control command's; false for any other line.
  bool Take(const HeaderKeywordMatch& match, const char* line);
  // Whether the lines now come in a branch that is read.
  bool Reading() const { return frames_.empty() || frames_.back().reading; }

  // The values of the #RANDOM and #SETRANDOM lines read, in file order; the first
  // kMaxRandomValues of them.
  const std::int32_t* Values() const { return values_; }
  int ValueCount() const { return valueCount_; }

 private:
  struct Frame {
    bool isIf;
    bool parentReading;
    bool reading;
    bool branchTaken;   // #IF: a branch of it has been read
    std::int32_t value;  // of the innermost #RANDOM, which #IF tests; 0 outside any
  };

  void Random(std::int32_t range);
  void SetRandom(std::int32_t value);
  void If(std::int32_t n);
  void ElseIf(std::int32_t n);
  void Else(std::int32_t);
  void EndIf(std::int32_t);
  void EndRandom(std::int32_t);
  void PushRandom(std::int32_t value);
  std::int32_t ValueInForce() const { return frames_.empty() ? 0 : frames_.back().value; }
  // Ends the innermost frame of the kind and every frame above it; nothing without one.
  void EndInnermost(bool isIf);

  struct Command {
    HeaderKeyword keyword;
    void (ChartControlFlow::*apply)(std::int32_t argument);
  };
  static const Command kCommands[];

  std::vector<Frame> frames_;  // one per open block; a line each, so no more than the text's
  int draws_ = 0;
  std::int32_t values_[kMaxRandomValues] = {};
  int valueCount_ = 0;
};
