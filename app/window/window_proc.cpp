// WndProc as a table from message to handler. Handlers that need the sound device or the
// screen check for it: while a start-up error box shows, they may not exist yet.
#include "app/window/window_proc.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/app_globals.h"
#include "app/chart_file.h"
#include "app/chart_random.h"
#include "app/command_line.h"
#include "app/scroll_speed.h"
#include "app/shut_down.h"
#include "app/window/about.h"
#include "app/window/messages.h"
#include "app/window/open_chart.h"
#include "app/window/pause_resume.h"
#include "app/window/reload_chart.h"
#include "app/window/restart.h"
#include "chart/chart.h"
#include "playback/playback_state.h"
#include "sound/debug_log.h"

namespace {

// Separator, "&Load", separator, "&About...", after the system's own entries.
void AddMenuEntries(HWND window) {
  const HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  struct Entry {
    const char* text;  // null: a separator
    UINT command;
  };
  static const Entry kEntries[] = {{nullptr, 0}, {"&Load", kMenuCommandLoad}, {nullptr, 0}, {"&About...", kMenuCommandAbout}};
  for (const Entry& entry : kEntries) {
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    if (entry.text == nullptr) {
      item.fMask = MIIM_FTYPE;
      item.fType = MFT_SEPARATOR;
    } else {
      item.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID;
      item.fType = MFT_STRING;
      item.wID = entry.command;
      item.dwTypeData = const_cast<LPSTR>(entry.text);
      item.cch = static_cast<UINT>(std::char_traits<char>::length(entry.text));
    }
    InsertMenuItemA(menu, static_cast<UINT>(-1), TRUE, &item);
  }
}

void RestartFromStartMeasure() {
  if (g_pDSound != nullptr) RestartPlayback(g_nStartMeasure);
}

void ResumeUnlessUserPaused() {
  if (g_bPaused == 0) ResumePlayback(0);
}

void HoldIfPlaying() {
  if (g_bPlaying == 1) PausePlayback(0);
}

void TakeRemoteCommands(HWND window);

void OnCreate(HWND window, WPARAM, LPARAM) {
  AddMenuEntries(window);
  TakeRemoteCommands(window);
}
// The main loop ends at the quit message, and draws nothing more: its objects are gone.
void OnDestroy(HWND, WPARAM, LPARAM) {
  CleanupApp();
  PostQuitMessage(0);
}
void OnClose(HWND, WPARAM, LPARAM) { PostQuitMessage(0); }

// A change of z-order alone (the window raised or lowered) ends a hold: the frame press that
// led to it brought no menu or move that would have resumed.
void OnWindowPosChanging(HWND, WPARAM, LPARAM lParam) {
  const WINDOWPOS* place = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (place != nullptr && place->flags == (SWP_NOSIZE | SWP_NOMOVE)) ResumeUnlessUserPaused();
}

// A press on the frame or a menu opening: the system's modal loop may follow.
void OnHold(HWND, WPARAM, LPARAM) { HoldIfPlaying(); }

void OnSysCommand(HWND window, WPARAM command, LPARAM) {
  if (LOWORD(command) == kMenuCommandAbout) ShowAboutBox(window);
  else if (LOWORD(command) == kMenuCommandLoad) PostMessageA(window, WM_LBUTTONDBLCLK, 0, 0);
}

void OnDoubleClick(HWND window, WPARAM, LPARAM) { OpenChartDialog(window); }
void OnExitModal(HWND, WPARAM, LPARAM) { ResumeUnlessUserPaused(); }

void OnRemoteQuit(HWND, WPARAM, LPARAM) { PostQuitMessage(0); }
void OnRemoteStop(HWND, WPARAM, LPARAM) {
  if (g_bPlaying == 1) PausePlayback(1);
}
// The commands that play or seek first bring the chart up to date with its file, so that an
// editor's preview shows what it just saved.
void PlayFromMeasure(HWND window, int measure) {
  if (g_pBMS != nullptr && ReloadIfChartChanged(window)) RestartPlayback(measure);
}
void OnRemotePlay(HWND window, WPARAM, LPARAM) {
  if (ReloadIfChartChanged(window)) ResumePlayback(1);
}
void OnRemoteRestart(HWND window, WPARAM, LPARAM) {
  if (ReloadIfChartChanged(window)) RestartFromStartMeasure();
}
void OnRemoteSeek(HWND window, WPARAM measure, LPARAM) {
  if (!ReloadIfChartChanged(window)) return;
  g_nStartMeasure = static_cast<int>(measure);
  if (g_pBMS != nullptr) RestartPlayback(g_nStartMeasure);
}
// Random values that read make the chart play again with them, from the start measure.
void TakeRandomValues(HWND window, const COPYDATASTRUCT& data) {
  const std::string text(static_cast<const char*>(data.lpData), data.cbData);
  if (text.size() >= static_cast<std::size_t>(kOptionValueBytes) || text.find('\0') != std::string::npos ||
      !GiveRandomValues(text.c_str())) {
    DebugLog("WndProc -> RandomValuesRefused\n");
    return;
  }
  if (g_pBMS != nullptr) ReloadChart(window, ChartFilePath());
}

// A path that does not fit the chart's path buffer, or that holds a zero, names no file here.
void OnCopyData(HWND window, WPARAM, LPARAM lParam) {
  const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (data != nullptr && data->dwData == kRandomValuesCopyTag) return TakeRandomValues(window, *data);
  if (data == nullptr || data->dwData != kChartPathCopyTag) return;
  const std::string path(static_cast<const char*>(data->lpData), data->cbData);
  if (path.empty() || path.size() >= static_cast<std::size_t>(kChartPathBytes) || path.find('\0') != std::string::npos) {
    DebugLog("WndProc -> ChartPathRefused\n");
    return;
  }
  OpenHandedOverChart(window, path);
}
void OnRemoteSpeed(HWND, WPARAM hundredths, LPARAM) { g_fScrollScale = SpeedFromHundredths(static_cast<int>(hundredths)); }
void OnRemoteOpen(HWND window, WPARAM, LPARAM) { OpenChartDialog(window); }

// The keys for moving in the chart go through the remote commands' handlers. The measure keys
// leave the start measure where it is, so that Home (as -R) goes back to it.
constexpr int kSpeedStepHundredths = 10;
constexpr int kSlowestHundredths = 10;
constexpr int kFastestHundredths = 800;

void PreviousMeasure(HWND window) { PlayFromMeasure(window, std::max(g_nBarCursor - 1, 0)); }
// The chart's last measure is an empty one, which would end playback at once.
void NextMeasure(HWND window) { PlayFromMeasure(window, std::max(std::min(g_nBarCursor + 1, g_nBarCount - 2), 0)); }
void BackToStartMeasure(HWND window) { OnRemoteRestart(window, 0, 0); }

// Rounded rather than cut, as the speed message's own reading would drift a step at a time.
void StepSpeed(HWND window, int step) {
  const int now = static_cast<int>(std::lround(g_fScrollScale * 100.0));
  OnRemoteSpeed(window, static_cast<WPARAM>(std::clamp(now + step, kSlowestHundredths, kFastestHundredths)), 0);
}
void SlowerScroll(HWND window) { StepSpeed(window, -kSpeedStepHundredths); }
void FasterScroll(HWND window) { StepSpeed(window, kSpeedStepHundredths); }

void ReloadNow(HWND window) {
  if (g_pBMS != nullptr) ReloadChart(window, ChartFilePath());
}

void Quit(HWND) { PostQuitMessage(0); }
void RestartKey(HWND) { RestartFromStartMeasure(); }
void PauseKey(HWND) { TogglePause(); }

struct KeyCommand {
  WPARAM key;
  void (*run)(HWND window);
};

constexpr KeyCommand kKeyCommands[] = {
    {VK_RETURN, RestartKey},      {VK_ESCAPE, Quit},       {VK_SPACE, PauseKey},
    {VK_LEFT, PreviousMeasure},   {VK_RIGHT, NextMeasure}, {VK_HOME, BackToStartMeasure},
    {VK_DOWN, SlowerScroll},      {VK_UP, FasterScroll},   {VK_F5, ReloadNow},
};

void OnKeyDown(HWND window, WPARAM key, LPARAM) {
  for (const KeyCommand& command : kKeyCommands) {
    if (command.key == key) return command.run(window);
  }
}
void OnRemoteLock(HWND window, WPARAM, LPARAM) {
  g_bIgnoreRemote = 1;
  TakeRemoteCommands(window);
}

struct Handler {
  UINT message;
  void (*handle)(HWND window, WPARAM wParam, LPARAM lParam);
  bool bRemote;  // dropped while g_bIgnoreRemote is 1
};

constexpr Handler kHandlers[] = {
    {WM_CREATE, OnCreate, false},
    {WM_DESTROY, OnDestroy, false},
    {WM_CLOSE, OnClose, false},
    {WM_WINDOWPOSCHANGING, OnWindowPosChanging, false},
    {WM_NCLBUTTONDOWN, OnHold, false},
    {WM_KEYDOWN, OnKeyDown, false},
    {WM_SYSCOMMAND, OnSysCommand, false},
    {WM_LBUTTONDBLCLK, OnDoubleClick, false},
    {WM_ENTERMENULOOP, OnHold, false},
    {WM_EXITMENULOOP, OnExitModal, false},
    {WM_EXITSIZEMOVE, OnExitModal, false},
    {WM_REMOTE_QUIT, OnRemoteQuit, true},
    {WM_REMOTE_STOP, OnRemoteStop, true},
    {WM_REMOTE_PLAY, OnRemotePlay, true},
    {WM_REMOTE_RESTART, OnRemoteRestart, true},
    {WM_REMOTE_SEEK, OnRemoteSeek, true},
    {WM_REMOTE_SPEED, OnRemoteSpeed, true},
    {WM_REMOTE_OPEN, OnRemoteOpen, true},
    {WM_COPYDATA, OnCopyData, true},
    {WM_REMOTE_LOCK, OnRemoteLock, false},
};

// Other processes reach the window with the program's remote commands and the lock only, and
// with nothing once remote commands are ignored (-D or the lock): no system message (a close,
// a key, a destroy) and no pointer comes from outside.
void TakeRemoteCommands(HWND window) {
  ChangeWindowMessageFilterEx(window, 0, MSGFLT_RESET, nullptr);
  if (g_bIgnoreRemote != 0) return;
  for (const Handler& handler : kHandlers) {
    if (handler.bRemote || handler.message == WM_REMOTE_LOCK) {
      ChangeWindowMessageFilterEx(window, handler.message, MSGFLT_ALLOW, nullptr);
    }
  }
}

}  // namespace

LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  for (const Handler& handler : kHandlers) {
    if (handler.message != message) continue;
    if (!handler.bRemote || g_bIgnoreRemote == 0) handler.handle(window, wParam, lParam);
    break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
