// Private to the window-system stand-in: the window records, the frame rule, the display
// choice and the SDL2 views that show windows where a display exists.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/windows_types.h"

struct SdlView;

struct WindowRecord {
  std::string title;
  DWORD style;    // WS_VISIBLE is set while the window is shown
  DWORD exStyle;  // WS_EX_TOPMOST is set while it is topmost
  RECT frame;     // the window rectangle, screen coordinates
  // What the client area shows, 0x00RRGGBB, row by row; resized (to black) with the client area.
  std::vector<std::uint32_t> picture;
  int pictureWidth;
  int pictureHeight;
  SdlView* view;  // null when headless
};

// ---- Window records (window.cpp) ----

// Every window by handle value. Handles only grow, so iteration runs oldest first.
std::map<std::uintptr_t, WindowRecord>& WindowRecords();
WindowRecord* FindWindowRecord(HWND window);
RECT ClientRectOnScreen(const WindowRecord& record);
int ClientWidth(const WindowRecord& record);
int ClientHeight(const WindowRecord& record);

// ---- Frame rule (window_frame.cpp) ----

// How far the window rectangle reaches beyond the client area on each side (all >= 0).
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);

// ---- Display (display.cpp) ----

// SDL2 video, initialised on the first call; false when headless.
bool DisplayOpen();

// ---- SDL2 views (sdl_view.cpp), only where a display is open ----

// A hidden SDL2 window; null when SDL cannot make one.
SdlView* SdlViewCreate(const char* title);
void SdlViewDestroy(SdlView* view);
// Puts the view's client area at `client` (screen coordinates) and applies the state; calls SDL
// only for what changed.
void SdlViewPlace(SdlView* view, const RECT& client, bool visible, bool topmost);
// Uploads the picture to the view's texture and presents it.
void SdlViewShow(SdlView* view, const WindowRecord& record);
// The SDL_Window behind the view, for owned message boxes.
struct SDL_Window* SdlViewWindow(const SdlView* view);
