#include "app/chart_file.h"

#include "platform/kernel32/file_names.h"

namespace {

// The chart's file, kept by the shell from each load to the next.
std::string g_chartPath;
FileIdentity g_chartIdentity;
bool g_bChartIdentityKnown = false;  // false when the file could not be looked at

}  // namespace

void RememberChartFile(const char* path) {
  g_chartPath = path;
  g_bChartIdentityKnown = GetFileIdentity(path, &g_chartIdentity);
}

const std::string& ChartFilePath() { return g_chartPath; }

// A file that is gone is no change to load: reloading it could only fail, and a failed reload
// ends the program, where the chart in memory can still play.
bool ChartFileChanged() {
  FileIdentity now;
  if (g_chartPath.empty() || !GetFileIdentity(g_chartPath.c_str(), &now)) return false;
  return !g_bChartIdentityKnown || now != g_chartIdentity;
}

bool IsChartFile(const char* path) {
  FileIdentity named;
  FileIdentity loaded;
  return GetFileIdentity(path, &named) && GetFileIdentity(g_chartPath.c_str(), &loaded) && IsSameFile(named, loaded);
}
