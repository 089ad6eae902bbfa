// The command line: options, then the chart path.
//
//   Blanks are spaces and tabs; runs of them between tokens are skipped. A token ends at the
//   next space (not a tab) or the end of the line. An option token is '-' or '/' and one letter
//   (either case), its value written right after the letter: -N12, -X100, -M1.5. The options
//   end at the first other token; the rest of the line, blanks included, is the chart path.
//   A token that begins with '/' and holds a second '/', or that names an existing file, is an
//   absolute chart path, not an option.
//
// The line is read twice: the first pass finds -D, which locks every running copy and keeps
// the second pass from forwarding anything; the second pass applies the options in order, and
// when exactly one other copy runs, forwards them to it as remote commands.
#pragma once

#include "app/hand_over.h"

constexpr int kOptionValueBytes = 128;  // longer values of -M, -X, -Y are cut here

struct WindowPlace {
  int nX = -1;  // -1 (either): the system chooses
  int nY = -1;
};

// Whether the options go to a running copy: exactly one other copy runs and no -D was given.
bool ForwardingApplies(const CWndFinder& finder);

// First pass: every -D sets g_bIgnoreRemote and posts the lock message to every match.
void ReadLockOptions(const char* line, const CWndFinder& finder);

// Second pass. True when the program ends now, with the exit code in *pnExitCode (-Q, or a
// forwarded -P, -R or -S).
bool ReadOptions(const char* line, const CWndFinder& finder, WindowPlace* place, int* pnExitCode);

// Where the chart path begins (at the line's end when there is none).
const char* FindChartPath(const char* line);

// Whether the options hold the letter (upper case), as either pass reads them.
bool HasOption(const char* line, char letter);
