#include "app/chart_watch.h"

#include <string>

#include "app/app_globals.h"
#include "app/chart_file.h"
#include "app/window/reload_chart.h"
#include "chart/chart.h"
#include "platform/kernel32/change_notification.h"
#include "platform/kernel32/file_names.h"
#include "platform/winmm/winmm.h"
#include "sound/debug_log.h"

namespace {

constexpr DWORD kSaves = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;
// A save is a burst of changes (an editor that deletes and writes anew makes the file before it
// fills it): the chart is looked at once the folder has been quiet this long.
constexpr DWORD kSettleMilliseconds = 100;

// The watch, kept by the shell from the first look after -W to shut-down.
bool g_bWatchChart = false;
HANDLE g_hChartFolderChange = INVALID_HANDLE_VALUE;
std::string g_watchedFolder;  // absolute; empty before the first look
bool g_bChangePending = false;  // a change came and the folder has not settled since
DWORD g_nChangeTick = 0;        // timeGetTime of the latest change

// The absolute folder of the chart's file; empty when the file cannot be found.
std::string ChartFolder() {
  char full[kChartPathBytes * 2];
  char* name = nullptr;
  const DWORD length = GetFullPathNameA(ChartFilePath().c_str(), sizeof full, full, &name);
  if (length == 0 || length >= sizeof full || name == nullptr) return "";
  return std::string(full, name);
}

// True when the watch was made anew, for another folder: a save before it came unseen.
bool FollowChartFolder() {
  const std::string folder = ChartFolder();
  if (folder.empty() || folder == g_watchedFolder) return false;
  StopChartWatch();
  g_watchedFolder = folder;
  g_hChartFolderChange = FindFirstChangeNotificationA(folder.c_str(), FALSE, kSaves);
  if (g_hChartFolderChange == INVALID_HANDLE_VALUE) DebugLog("WatchChart -> FindFirstChangeNotificationError\n");
  return true;
}

}  // namespace

void TurnOnChartWatch() { g_bWatchChart = true; }

void WatchChart(HWND window) {
  if (!g_bWatchChart || g_pBMS == nullptr) return;
  const DWORD now = timeGetTime();
  const bool fresh = FollowChartFolder();
  if (fresh || WaitForSingleObject(g_hChartFolderChange, 0) == WAIT_OBJECT_0) {
    if (!fresh) FindNextChangeNotification(g_hChartFolderChange);
    g_bChangePending = true;
    g_nChangeTick = now;
  }
  if (!g_bChangePending || now - g_nChangeTick < kSettleMilliseconds) return;
  g_bChangePending = false;
  if (ChartFileChanged()) ReloadChart(window, ChartFilePath());
}

void StopChartWatch() {
  if (g_hChartFolderChange != INVALID_HANDLE_VALUE) FindCloseChangeNotification(g_hChartFolderChange);
  g_hChartFolderChange = INVALID_HANDLE_VALUE;
  g_watchedFolder.clear();
}
