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
// .bml is the same format, which the menu entry opens too.
constexpr char kChartFilter[] = "BMS(BME)File(*.bms|*.bme)\0*.bms;*.bme;*.bml\0";

bool PlayingNormally() { return g_bPlaying == 1 && g_bPaused == 0 && g_nPauseTick == 0; }
// Tells a temporary hold from a pause recorded in g_bPaused, so that cancelling the dialog does
// not end the latter.
bool HeldBySystem() { return g_bPlaying == 0 && g_bPaused == 0 && g_nPauseTick != 0; }

// A cancel says nothing; a dialog that could not show, or a choice that does not fit, says so in a
// box: a user who started the program from the menu sees no standard error.
void ExplainDialogFailure(HWND owner) {
  const DWORD error = CommDlgExtendedError();
  if (error == 0) return;
  const char* text = error == FNERR_BUFFERTOOSMALL
                         ? "The chosen path is 260 bytes or longer; move the chart to a shorter one."
                         : "No file chooser could be shown: install zenity or kdialog, or name the chart "
                           "on the command line (velmora CHART).";
  MessageBoxA(owner, text, "Error!", MB_OK | MB_ICONEXCLAMATION);
}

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
  if (!GetOpenFileNameA(&dialog)) {
    ExplainDialogFailure(owner);
    return false;
  }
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
