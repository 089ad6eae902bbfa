/*
 * Replaces the chart that plays with another: the old objects are released, the new file is loaded
 * and compiled, then playback starts at the start measure. The old chart is gone before the new
 * one is read, so a failed load or compile has nothing to fall back on and ends the player with a
 * posted quit.
 */
#include "app/window/reload_chart.h"

#include "app/app_globals.h"
#include "app/chart_file.h"
#include "app/chart_random.h"
#include "app/window/main_window.h"
#include "app/window/slot_walks.h"
#include "chart/chart.h"
#include "platform/kernel32/console_control.h"
#include "platform/winmm/winmm.h"
#include "playback/playback_state.h"
#include "sound/sound_device.h"
#include "video/screen.h"

namespace {

bool FailReload(HWND window, const std::string& path, const char* caption) {
  MessageBoxA(window, path.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
  // Posted after the box returns, since a waiting quit message would close the box at once.
  PostQuitMessage(0);
  return false;
}

// Everything of the current chart goes: sounds, images, layers, play lists, the chart object.
void ReleaseChart() {
  ReleaseAllSounds();
  ReleaseAllImages();
  ClearImageLayers();
  ReleasePlayLists();
  delete g_pBMS;
  g_pBMS = nullptr;
}

void PlayFromStartMeasure() {
  PreparePlayback();
  SeekPlayback(g_nStartMeasure, &g_nSeekOffset);
  g_pDSound->Compact();
  g_bPlaying = 1;
  // Read after the seek, so that the time it takes does not count as chart time.
  g_nStartTick = timeGetTime();
  g_nPauseTick = 0;
  g_bPaused = 0;
}

}  // namespace

bool ReloadChart(HWND window, const std::string& path) {
  if (g_pDSound == nullptr || g_pDDraw == nullptr) return false;
  SetLoadingTitle(window);
  ReleaseChart();
  ChooseRandomValues(path.c_str());
  RememberChartFile(path.c_str());
  g_pBMS = new CBMS(g_pDDraw, g_pDSound);
  if (g_pBMS->Load(path.c_str(), 0) == 0) {
    // A load that a signal cut short: the player is ending, with no box.
    if (!ConsoleCtrlEventWaiting()) return FailReload(window, path, "FileLoadError!");
    PostQuitMessage(0);
    return false;
  }
  KeepRandomValues(path.c_str(), *g_pBMS);
  if (g_pBMS->Compile() != 0) return FailReload(window, path, "FileCompileError!");
  PlayFromStartMeasure();
  SetChartTitle(window);
  return true;
}

// True also when no chart is loaded, so it does not prove that g_pBMS exists.
bool ReloadIfChartChanged(HWND window) {
  if (g_pBMS == nullptr || !ChartFileChanged()) return true;
  return ReloadChart(window, ChartFilePath());
}

void OpenHandedOverChart(HWND window, const std::string& path) {
  if (!IsChartFile(path.c_str())) ReloadChart(window, path);
}
