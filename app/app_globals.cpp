/*
 * Holds the process-wide values, each starting as null or zero.
 */
#include "app/app_globals.h"

HINSTANCE g_hInstance = nullptr;
HWND g_hWnd = nullptr;
TIMECAPS g_TimeCaps = {0, 0};
int g_bIgnoreRemote = 0;
