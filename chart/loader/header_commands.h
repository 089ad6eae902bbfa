// The # commands of a chart that are not channel lines. The counting pass takes the resource
// definitions (#WAVxx, #BMPxx, #BGAxx, #STOPxx, #PATH_WAV), the storing pass the header values (#TITLE,
// #BPM and the others); each pass ignores the other's commands and anything unknown.
#pragma once

#include <cstddef>
#include <string>

#include "chart/loader/control_flow.h"

class CBMS;

// Working state of one load that the commands share.
struct ChartLoadState {
  std::string resourceDirectory;  // where sound and image names are looked up; #PATH_WAV sets it
  ChartControlFlow flow;          // which lines are read (#RANDOM, #IF)
};

// The first command whose keyword begins the text after '#' decides; a line shorter than that
// command's minimum length is ignored.
void RunCountingCommand(CBMS& chart, ChartLoadState& state, const char* line, size_t length);
void RunStoringCommand(CBMS& chart, ChartLoadState& state, const char* line, size_t length);

// Whether a storing command's keyword begins the text after '#': the storing pass needs no
// other header line.
bool IsStoringCommand(const char* line);
