// The open dialog and the chart reload.
#include "app/window/open_chart.h"

#include "app/app_globals.h"
#include "app/window/main_window.h"
#include "app/window/pause_resume.h"
#include "app/window/slot_walks.h"
#include "chart/chart.h"
#include "platform/comdlg32/comdlg32.h"
#include "platform/winmm/winmm.h"
#include "playback/playback_state.h"
#include "sound/sound_device.h"
#include "video/screen.h"

namespace {

// One filter: description, then patterns; the list ends with an empty pair.
constexpr char kChartFilter[] = "BMS(BME)File(*.bms|*.bme)\0*.bms;*.bme\0";

bool PlayingNormally() { return g_bPlaying == 1 && g_bPaused == 0 && g_nPauseTick == 0; }
// Tells a temporary hold from a pause recorded in g_bPaused, so that cancelling the dialog does
// not end the latter.
bool HeldBySystem() { return g_bPlaying == 0 && g_bPaused == 0 && g_nPauseTick != 0; }

// A failed reload ends the program: the old chart is already gone, and the posted quit makes the
// main loop run CleanupApp, which deletes the failed chart object.
void FailReload(HWND window, const std::string& path, const char* caption) {
  MessageBoxA(window, path.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
  PostQuitMessage(0);
}

// Everything of the current chart goes: sounds, images, layers, play lists, the chart object.
void ReleaseChart() {
  ReleaseAllSounds();
  ReleaseAllImages();
  ClearImageLayers();
  ReleasePlayLists();
  delete g_pBMS;
  // CleanupApp also deletes this pointer, so it must not keep the old address.
  g_pBMS = nullptr;
}

void Reload(HWND window, const std::string& path) {
  SetLoadingTitle(window);
  ReleaseChart();
  g_pBMS = new CBMS(g_pDDraw, g_pDSound);
  if (g_pBMS->Load(path.c_str(), 0) == 0) return FailReload(window, path, "FileLoadError!");
  if (g_pBMS->Compile() != 0) return FailReload(window, path, "FileCompileError!");
  PreparePlayback();
  SeekPlayback(g_nStartMeasure, &g_nSeekOffset);
  g_pDSound->Compact();
  g_bPlaying = 1;
  // The clock is read after loading, so the time spent on loading does not count as playing time.
  g_nStartTick = timeGetTime();
  g_nPauseTick = 0;
  g_bPaused = 0;
  SetChartTitle(window);
}

}  // namespace

bool ShowOpenDialog(HWND owner, std::string* path) {
  // The dialog takes the buffer's initial text as a suggested file name; zeroing it means none is
  // suggested.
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
  // Cancelling and a dialog error both end here, with the caller's path unchanged.
  if (!GetOpenFileNameA(&dialog)) return false;
  path->assign(buffer);
  return true;
}

void StripPathQuotes(std::string* path) {
  if (!path->empty() && path->front() == '"') path->erase(0, 1);
  // Each end is tested separately, so an unpaired quote goes too; a path of one quote is empty by
  // now, which the second empty() test guards against.
  if (!path->empty() && path->back() == '"') path->pop_back();
}

void OpenChartDialog(HWND window) {
  // Reload uses both objects, so the command does nothing until they exist.
  if (g_pDSound == nullptr || g_pDDraw == nullptr) return;
  if (PlayingNormally()) PausePlayback(0);
  std::string path;
  if (!ShowOpenDialog(window, &path)) {
    if (HeldBySystem()) ResumePlayback(0);
    return;
  }
  StripPathQuotes(&path);
  Reload(window, path);
}
