// The main window: its class, its creation with the program's system-menu entries (added by
// WndProc on WM_CREATE), and its title.
#pragma once

#include "platform/user32/user32.h"

constexpr int kClientWidth = 452;   // pixels, also the window's size at creation
constexpr int kClientHeight = 280;
constexpr int kTitleBytes = 240;
constexpr int kTitleFieldChars = 70;  // genre, title and artist are cut to this

constexpr const char* kProgramTitle = "Velmora " VELMORA_VERSION;
constexpr const char* kLoadingTitle = "Now Initializing & Loading...";

// Registers the class `className` and creates the window at (x, y) (either -1: where the system
// chooses). Stores the window in g_hWnd; null when the class or window cannot be made.
HWND CreateMainWindow(HINSTANCE instance, int iconId, const char* title, const char* className, int x, int y);

// Sets lead + genre + sep1 + title + sep2 + artist + tail as the window text. A null genre,
// title or artist shows as "(no genre)", "(no title)", "(no artist)"; each is cut to 70 chars.
BOOL SetTitleText(HWND window, const char* lead, const char* genre, const char* sep1, const char* title,
                  const char* sep2, const char* artist, const char* tail);

// The two forms the program uses: "Now Initializing & Loading..." and the chart's
// "-genre- title  [artist] ".
void SetLoadingTitle(HWND window);
void SetChartTitle(HWND window);
