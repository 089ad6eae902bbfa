// Stand-in for the parts of the Windows window system (user32) that the system calls. This
// header: window classes and procedures, top-level windows with their geometry and titles, the
// thread's message queue, windows of other processes, the system menu, the screen's size and
// message boxes.
//
//   RegisterClassExA     by name; a second registration of the same name fails
//   CreateWindowExA      top-level windows only (no parent, no menu bar); the class is looked up
//                        and WM_CREATE is sent to its procedure
//   DestroyWindow        sends WM_DESTROY; IsWindow
//   DefWindowProcA       WM_CLOSE destroys; WM_SYSCOMMAND: SC_CLOSE sends WM_CLOSE, SC_MINIMIZE
//                        minimises, SC_KEYMENU opens the system menu
//   PostMessageA, SendMessageA, PeekMessageA (PM_NOREMOVE, PM_REMOVE), GetMessageA,
//   TranslateMessage, DispatchMessageA, PostQuitMessage
//   WM_COPYDATA          sent to a window of another process, its bytes travel with it
//   ChangeWindowMessageFilterEx   which messages a window takes from other processes: unlike
//                        Win32, none until allowed
//   SetWindowTextA, GetWindowTextA   the program's ANSI text (GetACP, kernel32.h), shown as
//                        UTF-8
//   GetClassNameA, EnumWindows, FindWindowA   this process's windows and those of other
//                        processes of the same user; PostMessageA reaches both
//   GetSystemMenu, InsertMenuItemA   the system menu, drawn by this layer (Alt+Space, F10 or a
//                        right click open it)
//   GetWindowLongA       GWL_STYLE and GWL_EXSTYLE (WS_VISIBLE and WS_EX_TOPMOST track the
//                        window's state, as in Win32)
//   AdjustWindowRectEx   frame sizes from this layer's own metrics (user32_control.h)
//   SetWindowPos         sends WM_WINDOWPOSCHANGING first; position, size, HWND_TOPMOST /
//                        HWND_NOTOPMOST / HWND_BOTTOM, show and hide; the order among our own
//                        non-topmost windows is not modelled
//   GetWindowRect, GetClientRect, ClientToScreen
//   GetSystemMetrics     SM_CXSCREEN and SM_CYSCREEN
//   MessageBoxA          the OK button only; a modal box that keeps dispatching posted messages
//                        while it shows where a display exists, else the caption and text on
//                        standard error
//   LoadCursorA          IDC_ARROW only
//
// Where a display exists (an SDL2 video driver other than "dummy" or "offscreen"), every window
// is an SDL2 window whose client area sits at the window's client position; headless, windows
// are records with geometry on a screen of a fixed size. Either way, what lands on the screen
// inside a window's client area is that window's picture. Both: user32_control.h.
// One thread calls all of this.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"
#include "platform/kernel32/change_notification.h"
#include "platform/user32/resources.h"
#include "platform/windows_types.h"

struct HMENU__;
typedef HMENU__* HMENU;
struct HCURSOR__;
typedef HCURSOR__* HCURSOR;

typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef WORD ATOM;

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef BOOL (*WNDENUMPROC)(HWND window, LPARAM context);

inline WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
inline WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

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

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_USER = 0x0400;

// Mouse messages' wParam: the buttons held.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

// WM_SIZE's wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
// WM_ACTIVATE's wParam (low word).
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// WM_SYSCOMMAND's wParam (low 16 bits; Win32 keeps the low 4 bits for itself).
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;

// Virtual-key codes (WM_KEYDOWN's wParam). Letters and digits are their upper-case ASCII codes.
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_MENU = 0x12;  // Alt
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;
constexpr WPARAM VK_NEXT = 0x22;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_INSERT = 0x2D;
constexpr WPARAM VK_DELETE = 0x2E;
constexpr WPARAM VK_F1 = 0x70;  // F2 to F12 follow
constexpr WPARAM VK_F5 = 0x74;
constexpr WPARAM VK_F10 = 0x79;
constexpr WPARAM VK_F12 = 0x7B;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

struct WNDCLASSEXA {
  UINT cbSize;  // sizeof(WNDCLASSEXA)
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // timeGetTime when posted
  POINT pt;
};

// The record WM_CREATE's lParam points to: CreateWindowExA's arguments.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// The record WM_WINDOWPOSCHANGING's lParam points to.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// The record WM_COPYDATA's lParam points to; wParam is the sending window (or null).
struct COPYDATASTRUCT {
  std::uintptr_t dwData;  // the sender's own tag for what the bytes are
  DWORD cbData;           // bytes at lpData
  void* lpData;
};
// The most bytes a WM_COPYDATA carries to another process (this layer's limit).
constexpr DWORD kCopyDataMaxBytes = 4096;

// PeekMessageA's removal flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Menus: InsertMenuItemA's record. Only the fields below are read: fMask says which.
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_TYPE = 0x0010;  // fType and, for MFT_STRING, dwTypeData with cch
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_SEPARATOR = 0x0800;

struct MENUITEMINFOA {
  UINT cbSize;  // sizeof(MENUITEMINFOA)
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  std::uintptr_t dwItemData;
  LPSTR dwTypeData;  // the text, with '&' before the mnemonic letter
  UINT cch;          // its length in bytes
  HBITMAP hbmpItem;
};

inline const LPCSTR IDC_ARROW = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32512));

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

// 0 (nothing registered) when the record is incomplete or the name is taken.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

// Null (and nothing created) when the class is not registered or a parent or menu is given.
// CW_USEDEFAULT as x or width picks a default position or size. WM_CREATE reaches the class's
// procedure before this returns; a result of -1 from it destroys the window and gives null.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The thread's queue. Posted messages keep their order; a window of another process receives
// what is posted to it through that process's queue (messages whose parameters are pointers
// are not sent there: FALSE). A null window in PostMessageA posts a thread message.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once (this process's windows; 0 for an unknown one). To a
// window of another process only WM_COPYDATA is sent: its bytes (at most kCopyDataMaxBytes)
// travel in one datagram, after whatever was posted there before, and the window's procedure
// gets them from inside that process's PeekMessageA or GetMessageA, in that order, as a sent
// message. The sender does not wait for it: TRUE when it was sent, FALSE otherwise.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// ChangeWindowMessageFilterEx's actions. A window takes from other processes only the messages
// allowed for it, and never one whose parameters would be pointers (WM_COPYDATA's bytes travel
// with it); the others are dropped on receipt with a line on standard error (at most ten a
// second, then a count). A message allowed again while an earlier one of it waits in the queue
// replaces that one's parameters, so a flood of posts queues one of each. MSGFLT_RESET allows
// nothing again. `status` may be null; its ExtStatus is set to 0.
constexpr DWORD MSGFLT_RESET = 0;
constexpr DWORD MSGFLT_ALLOW = 1;
constexpr DWORD MSGFLT_DISALLOW = 2;
struct CHANGEFILTERSTRUCT {
  DWORD cbSize;
  DWORD ExtStatus;
};
// FALSE for an unknown window, an unknown action, or a pointer message to allow.
BOOL ChangeWindowMessageFilterEx(HWND window, UINT message, DWORD action, CHANGEFILTERSTRUCT* status);
// Window filter and message range: null and 0, 0 take every message.
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Waits until a message comes; 0 for WM_QUIT, -1 on a bad argument.
BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last);
// Waits until the queue holds a message (input, a post, another process's message, the quit
// request), or `milliseconds` have passed: WAIT_OBJECT_0 + count for a message, WAIT_TIMEOUT.
// A message already queued ends the wait at once, as with MWMO_INPUTAVAILABLE; the wake mask is
// taken as QS_ALLINPUT. Partial: no handles (a count above 0 gives WAIT_FAILED). On the virtual
// clock a wait that nothing ends moves the clock on by its time, as Sleep does.
constexpr DWORD QS_ALLINPUT = 0x04FF;
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
// WM_QUIT is delivered after every message posted before it. From the request on, messages of
// other processes are no longer taken in, so that a flood of them cannot hold the quit back.
void PostQuitMessage(int exitCode);

BOOL SetWindowTextA(HWND window, LPCSTR text);
// The text's length copied (at most size - 1 bytes, then a zero); 0 for an unknown window.
int GetWindowTextA(HWND window, LPSTR text, int size);

// Top-level windows: this process's first (oldest first), then other processes' live windows.
// FALSE when the enumeration failed or the callback stopped it.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM context);
// The class name's length copied (at most size - 1 bytes, then a zero); 0 when the window is
// gone.
int GetClassNameA(HWND window, LPSTR className, int size);
// The first window with this class (and title, unless null; only this process's windows have
// titles to match); null when there is none.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);

// The window's system menu (the layer's own entries, then those added); `revert` is not
// supported and gives null.
HMENU GetSystemMenu(HWND window, BOOL revert);
// Inserts before the entry `item` (a command id, or a position when `byPosition`); an item not
// found appends at the end.
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);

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
