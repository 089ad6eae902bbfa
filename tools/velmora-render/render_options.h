// The command line of velmora-render:
//   velmora-render CHART -o OUT [-N MEASURE] [-M SPEED] [-B VALUES] [--fps N] [--scale K] [--tail SECONDS] [-q]
// -N, -M and -B are the player's own options (start measure, scroll speed, random values); values may follow the
// letter directly (-N12, as for the player) or as the next word.
#pragma once

#include <string>

struct RenderSettings {
  std::string chartPath;
  std::string outputPath;
  int startMeasure = -1;  // -1: from chart time 0, as the player without -N
  std::string speed;      // the -M text, read by the player's speed rule; empty: not given
  bool speedGiven = false;
  std::string randomValues;  // the -B text, which reads as values; empty: each run draws anew
  int fps = 60;
  int scale = 1;
  double tailSeconds = 5.0;
  bool quiet = false;
};

// False with *error set (one line) when the command line is wrong; *help when -h was asked.
bool ParseRenderOptions(int argc, char** argv, RenderSettings* settings, bool* help, std::string* error);

extern const char kRenderUsage[];
