// The application's process-wide values: the long-lived objects (playback/shell_objects.h),
// the main window and the timer capabilities. The shell creates and deletes the three objects;
// the other subsystems only use them while they exist.
#pragma once

#include "platform/windows_types.h"
#include "platform/winmm/winmm.h"
#include "playback/shell_objects.h"

extern HINSTANCE g_hInstance;  // the program's instance, stored first thing by WinMain
extern HWND g_hWnd;            // the main window; null until it is created
extern TIMECAPS g_TimeCaps;    // read at main-loop entry; (0, 0) once the period is given back
extern int g_bIgnoreRemote;    // 1: remote commands are dropped (-D or the lock message); never cleared
