// WinMain: the running copies, the two passes over the command line, the hand-over decision,
// the chart path, start-up and the main loop.
#include "app/win_main.h"

#include <string>

#include "app/app_globals.h"
#include "app/command_line.h"
#include "app/hand_over.h"
#include "app/main_loop.h"
#include "app/shut_down.h"
#include "app/start_up.h"
#include "app/window/messages.h"
#include "app/window/open_chart.h"
#include "platform/kernel32/console_control.h"

namespace {

// The rest of the line, or the dialog's choice when there is none; false when it is cancelled.
bool TakeChartPath(const char* line, std::string* path) {
  const char* rest = FindChartPath(line);
  if (*rest != '\0') path->assign(rest);
  else if (!ShowOpenDialog(nullptr, path)) return false;
  StripPathQuotes(path);
  return true;
}

// Ctrl+C, a closed terminal, a logout or kill end the player as Escape does: a quit request,
// which the main loop meets within a frame, its shut-down, and the exit status of a quit.
BOOL QuitOnConsoleEvent(DWORD) {
  PostQuitMessage(0);
  return TRUE;
}

// Whether a quit request waits for the main loop; console control events that came are
// delivered first.
bool QuitRequested() {
  MSG message;
  return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

}  // namespace

bool OnlyHandsOver(const char* commandLine) {
  if (HasOption(commandLine, 'Q')) return true;
  CWndFinder finder;
  finder.FindClass(kMainWindowClass, nullptr);
  return finder.nMatch >= 1 && !HasOption(commandLine, 'D');
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  g_hInstance = instance;
  const char* line = commandLine != nullptr ? commandLine : "";
  CWndFinder finder;
  finder.FindClass(kMainWindowClass, nullptr);  // the match count alone decides
  ReadLockOptions(line, finder);
  // The path goes first, so that the options act on the chart it names.
  if (ForwardingApplies(finder) && !HandOverChartPath(line, finder)) return -1;
  WindowPlace place;
  int exitCode = 0;
  if (ReadOptions(line, finder, &place, &exitCode)) return exitCode;
  if (finder.nMatch >= 1 && g_bIgnoreRemote == 0) return 1;
  finder.PostToMatches(WM_REMOTE_LOCK, 0);
  // Before the dialog, which a signal then closes as a quit request does.
  SetConsoleCtrlHandler(QuitOnConsoleEvent, TRUE);
  std::string path;
  if (!TakeChartPath(line, &path)) {
    CleanupApp();
    return QuitRequested() ? 0 : -1;
  }
  if (!StartPlayer(path.c_str(), place.nX, place.nY, &exitCode)) {
    // A start-up that a signal ended in its load shuts down as a quit does (with no window,
    // there is nothing to release).
    if (exitCode == 0) CleanupApp();
    return exitCode;
  }
  return RunMainLoop();
}
