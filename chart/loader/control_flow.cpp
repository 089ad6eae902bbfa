// The control commands: a stack of the open #RANDOM and #IF blocks.
#include "chart/loader/control_flow.h"

#include "chart/text_helpers.h"

// Pairs each control keyword with the method that applies it; the methods share one signature, so
// those that need no number ignore theirs.
const ChartControlFlow::Command ChartControlFlow::kCommands[] = {
    {HeaderKeyword::kRandom, &ChartControlFlow::Random}, {HeaderKeyword::kSetRandom, &ChartControlFlow::SetRandom},
    {HeaderKeyword::kIf, &ChartControlFlow::If},         {HeaderKeyword::kElseIf, &ChartControlFlow::ElseIf},
    {HeaderKeyword::kElse, &ChartControlFlow::Else},     {HeaderKeyword::kEndIf, &ChartControlFlow::EndIf},
    {HeaderKeyword::kEndRandom, &ChartControlFlow::EndRandom},
};

// The argument follows the keyword's text.
bool ChartControlFlow::Take(const HeaderKeywordMatch& match, const char* line) {
  if (!IsControlKeyword(match.keyword)) return false;
  for (const Command& command : kCommands) {
    if (command.keyword == match.keyword) {
      (this->*command.apply)(ReadInteger(line + 1 + match.length));
      break;
    }
  }
  return true;
}

void ChartControlFlow::PushRandom(std::int32_t value) {
  // Taken before the push, since afterwards Reading() would answer for the new frame.
  const bool reading = Reading();
  frames_.push_back(Frame{false, reading, reading, false, value});
  if (reading && valueCount_ < kMaxRandomValues) values_[valueCount_++] = value;
}

void ChartControlFlow::Random(std::int32_t range) {
  // A #RANDOM in a skipped branch gets 0 and leaves draws_ alone, so it doesn't shift the later
  // draws.
  PushRandom(Reading() ? PlatformRandomValue(range, draws_++) : 0);
}

void ChartControlFlow::SetRandom(std::int32_t value) { PushRandom(Reading() ? value : 0); }

void ChartControlFlow::If(std::int32_t n) {
  const bool reading = Reading();
  const std::int32_t value = ValueInForce();
  const bool taken = value == n;
  // The frame copies the value in force, so an #IF nested directly inside it tests the same
  // number.
  frames_.push_back(Frame{true, reading, reading && taken, taken, value});
}

void ChartControlFlow::ElseIf(std::int32_t n) {
  if (frames_.empty() || !frames_.back().isIf) return;
  Frame& frame = frames_.back();
  // With value 2, #IF 1 fails and the first #ELSEIF 2 is read; a second #ELSEIF 2 finds
  // branchTaken set and is skipped.
  const bool taken = !frame.branchTaken && frame.value == n;
  frame.reading = frame.parentReading && taken;
  frame.branchTaken = frame.branchTaken || taken;
}

void ChartControlFlow::Else(std::int32_t) {
  if (frames_.empty() || !frames_.back().isIf) return;
  Frame& frame = frames_.back();
  frame.reading = frame.parentReading && !frame.branchTaken;
  // Set even when nothing was read, so a further #ELSEIF or #ELSE of this #IF stays unread.
  frame.branchTaken = true;
}

void ChartControlFlow::EndInnermost(bool isIf) {
  for (size_t i = frames_.size(); i-- > 0;) {
    if (frames_[i].isIf == isIf) {
      // Drops frame i and all above it: with #RANDOM, #IF, #RANDOM open, #ENDIF leaves just the
      // first.
      frames_.resize(i);
      return;
    }
  }
}

void ChartControlFlow::EndIf(std::int32_t) { EndInnermost(true); }

void ChartControlFlow::EndRandom(std::int32_t) { EndInnermost(false); }
