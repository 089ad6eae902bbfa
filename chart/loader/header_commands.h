// The # commands of a chart that are not channel lines. The counting pass takes the resource
// definitions (#WAVxx, #BMPxx, #BGAxx, #STOPxx, #PATH_WAV), the storing pass the header values (#TITLE,
// #BPM and the others); each pass ignores the other's commands and anything unknown.
#pragma once

#include <cstddef>
#include <string>

#include "chart/loader/control_flow.h"
#include "chart/loader/header_keywords.h"

class CBMS;

// Working state of one load that the commands share.
struct ChartLoadState {
  std::string resourceDirectory;  // where sound and image names are looked up; #PATH_WAV sets it
  ChartControlFlow flow;          // which lines are read (#RANDOM, #IF)
};

// The command of the line's keyword (FindHeaderKeyword), when it is one of the pass's; a line
// shorter than that command's minimum length is ignored. The storing pass needs no header line
// whose keyword is not one of its own (IsStoringKeyword).
void RunCountingCommand(CBMS& chart, ChartLoadState& state, HeaderKeyword keyword,
                        const char* line, size_t length);
void RunStoringCommand(CBMS& chart, ChartLoadState& state, HeaderKeyword keyword,
                       const char* line, size_t length);
