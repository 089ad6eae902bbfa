// Private to the window-system stand-in: the window records, the frame rule and the classes
// behind them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/user32/user32.h"

// A backend's own window behind a record: each backend that makes one derives its own struct
// from this and is alone in looking inside it (SDL: sdl_backend_private.h); none headless.
struct BackendView {};

// One entry of a window's system menu; text in the program's ANSI bytes, '&' before the
// mnemonic.
struct MenuEntry {
  std::string text;
  UINT id;
  bool separator;
};

struct HMENU__ {
  std::vector<MenuEntry> entries;
};

struct WindowClass {
  std::string name;  // as registered
  UINT style;
  WNDPROC procedure;
  HICON icon;
  HCURSOR cursor;
  HBRUSH background;
};

// A picture the layer draws over a window's own (the open menu, a message box), in client
// coordinates of the window; empty when nothing is drawn over it.
struct WindowOverlay {
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  int width = 0;
  int height = 0;
  POINT at{0, 0};
};

struct WindowRecord {
  std::string title;  // the program's ANSI bytes, as given
  const WindowClass* windowClass;
  DWORD style;    // WS_VISIBLE is set while the window is shown
  DWORD exStyle;  // WS_EX_TOPMOST is set while it is topmost
  RECT frame;     // the window rectangle, screen coordinates
  // What the client area shows, 0x00RRGGBB, row by row; resized (to black) with the client area.
  std::vector<std::uint32_t> picture;
  int pictureWidth;
  int pictureHeight;
  WindowOverlay overlay;
  std::unique_ptr<HMENU__> systemMenu;  // made on the first GetSystemMenu
  bool minimized;
  bool destroying;    // WM_DESTROY is on its way; a second DestroyWindow does nothing
  BackendView* view;  // null when headless
  std::set<UINT> takenFromOtherProcesses;  // ChangeWindowMessageFilterEx; empty: none
};

// ---- Window records (window.cpp) ----

// Every window of this process by handle value. Handles only grow, so iteration runs oldest
// first.
std::map<std::uintptr_t, WindowRecord>& WindowRecords();
WindowRecord* FindWindowRecord(HWND window);
// True when the handle's value names a window of this process (alive or not).
bool IsOwnWindowHandle(HWND window);
RECT ClientRectOnScreen(const WindowRecord& record);
int ClientWidth(const WindowRecord& record);
int ClientHeight(const WindowRecord& record);
// Records the window as minimised or restored and tells its procedure with WM_SIZE when that
// changes its state; the backend's view is not touched.
void NoteWindowMinimized(HWND window, bool minimized);
// Minimises or restores the window's view and notes it.
void SetWindowMinimized(HWND window, bool minimized);

// ---- What the view shows (window_overlay.cpp) ----

// Shows the picture with the overlay over it (after either changed).
void RefreshWindow(WindowRecord& record);
// Draws `pixels` (width × height) over the client area at `at` until ClearWindowOverlay.
void SetWindowOverlay(HWND window, std::vector<std::uint32_t> pixels, int width, int height, POINT at);
void ClearWindowOverlay(HWND window);

// ---- Title and icon (window_text.cpp, window_icon.cpp) ----

// Copies `text` as Win32 does into a caller's buffer: at most size - 1 bytes and a zero; the
// bytes copied.
int CopyWindowString(const std::string& text, LPSTR buffer, int size);
// Hands the record's title, as UTF-8, to the backend.
void ShowWindowTitle(WindowRecord& record);
// Hands the class's icon to the backend (nothing for a class without one).
void ShowWindowIcon(WindowRecord& record);

// ---- Classes (window_class.cpp) ----

// Null when no class of that name (compared without regard to ASCII case) is registered.
const WindowClass* FindWindowClass(const char* name);

// ---- Frame rule (window_frame.cpp) ----

// How far the window rectangle reaches beyond the client area on each side (all >= 0).
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);
