// Stand-in for the parts of the Windows window system (user32) that the system calls. This
// header: top-level windows with their geometry, the screen's size and message boxes.
//
//   CreateWindowExA      top-level windows only (no parent, no menu bar); no window procedure
//                        or class registry yet: the class name is accepted, not looked up
//   DestroyWindow, IsWindow
//   GetWindowLongA       GWL_STYLE and GWL_EXSTYLE (WS_VISIBLE and WS_EX_TOPMOST track the
//                        window's state, as in Win32)
//   AdjustWindowRectEx   frame sizes from this layer's own metrics (user32_control.h)
//   SetWindowPos         position, size, HWND_TOPMOST / HWND_NOTOPMOST / HWND_BOTTOM, show and
//                        hide; the order among our own non-topmost windows is not modelled
//   GetWindowRect, GetClientRect, ClientToScreen
//   GetSystemMetrics     SM_CXSCREEN and SM_CYSCREEN
//   MessageBoxA          the OK button only; SDL's message box where a display exists, else the
//                        caption and text on standard error
//
// Where a display exists (an SDL2 video driver other than "dummy" or "offscreen"), every window
// is an SDL2 window whose client area sits at the window's client position; headless, windows
// are records with geometry on a screen of a fixed size. Either way, what lands on the screen
// inside a window's client area is that window's picture. Both: user32_control.h.
// One thread calls all of this.
#pragma once

#include "platform/windows_types.h"

struct HMENU__;
typedef HMENU__* HMENU;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Extended window styles.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// SetWindowPos: the insert-after values and the flags.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// Message boxes.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr int IDOK = 1;

// Null (and nothing created) when `className` is null or a parent or menu is given. CW_USEDEFAULT
// as x or width picks a default position or size.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// 0 for an unknown window or index.
LONG GetWindowLongA(HWND window, int index);

// Grows a client rectangle to the window rectangle of that style.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, RECT* rect);   // screen coordinates
BOOL GetClientRect(HWND window, RECT* rect);   // (0, 0, client width, client height)
BOOL ClientToScreen(HWND window, POINT* point);

int GetSystemMetrics(int index);

// IDOK once the box is closed; 0 (nothing shown) for button sets other than MB_OK.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
