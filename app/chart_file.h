// The file the loaded chart was read from: the path it was opened by, and the file's identity
// as it was when the load began, so that a command can tell whether the chart was saved since
// (an editor previewing its edits) and whether a path names the same file.
#pragma once

#include <string>

// Notes the path and the identity of the file it names now, before the chart is read from it:
// a save during the load then shows as a change at the next look.
void RememberChartFile(const char* path);
// The path given to RememberChartFile; empty before.
const std::string& ChartFilePath();
// True when the file at the remembered path is not what it was: saved again or replaced. False
// when it is gone, or before any chart.
bool ChartFileChanged();
// True when `path` names the very file the chart was loaded from (device and inode, however
// the path is spelt).
bool IsChartFile(const char* path);
