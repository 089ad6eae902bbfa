// The open dialog and the chart reload.
#include "app/window/open_chart.h"

#include "app/app_globals.h"
#include "app/window/pause_resume.h"
#include "app/window/reload_chart.h"
#include "chart/chart.h"
#include "platform/comdlg32/comdlg32.h"
#include "playback/playback_state.h"

namespace {

// One filter: description, then patterns; the list ends with an empty pair.
constexpr char kChartFilter[] = "BMS(BME)File(*.bms|*.bme)\0*.bms;*.bme\0";

bool PlayingNormally() { return g_bPlaying == 1 && g_bPaused == 0 && g_nPauseTick == 0; }
bool HeldBySystem() { return g_bPlaying == 0 && g_bPaused == 0 && g_nPauseTick != 0; }

}  // namespace

bool ShowOpenDialog(HWND owner, std::string* path) {
  char buffer[kChartPathBytes] = {};
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.hInstance = g_hInstance;
  dialog.lpstrFilter = kChartFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer;
  dialog.nMaxFile = sizeof buffer;
  dialog.lpstrTitle = "Open BMS(BME) file";
  dialog.lpstrDefExt = "BMS";
  if (!GetOpenFileNameA(&dialog)) return false;
  path->assign(buffer);
  return true;
}

void StripPathQuotes(std::string* path) {
  if (!path->empty() && path->front() == '"') path->erase(0, 1);
  if (!path->empty() && path->back() == '"') path->pop_back();
}

void OpenChartDialog(HWND window) {
  if (g_pDSound == nullptr || g_pDDraw == nullptr) return;
  if (PlayingNormally()) PausePlayback(0);
  std::string path;
  if (!ShowOpenDialog(window, &path)) {
    if (HeldBySystem()) ResumePlayback(0);
    return;
  }
  StripPathQuotes(&path);
  ReloadChart(window, path);
}
