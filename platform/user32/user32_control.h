// Extensions of the window-system stand-in that Win32 does not have: the frame metrics behind
// AdjustWindowRectEx, the screen as the DirectDraw stand-in's primary surface writes it and as
// tests read it back, where message boxes go in tests, the modal loop, and input as backends
// report it. System code never calls these; only the process entry asks whether the display
// opened.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user32/user32.h"
#include "platform/windows_types.h"

// The frame this layer gives a window, in pixels per side (the caption adds to the top only).
constexpr int kFrameBorder = 1;      // WS_BORDER alone
constexpr int kFrameDialog = 3;      // WS_DLGFRAME (so any caption) or WS_EX_DLGMODALFRAME
constexpr int kFrameThick = 4;       // WS_THICKFRAME, in place of the two above
constexpr int kFrameClientEdge = 2;  // WS_EX_CLIENTEDGE, inside the other frames
constexpr int kFrameCaption = 19;    // WS_CAPTION, above the client area
constexpr int kFrameMenu = 19;       // a menu bar (AdjustWindowRectEx's menu argument)

// The screen when there is no display.
constexpr int kHeadlessScreenWidth = 1024;
constexpr int kHeadlessScreenHeight = 768;

// True when windows are records only (no display, or SDL's "dummy"/"offscreen" video driver).
// Chosen once, on the first call of the window system.
bool UserIsHeadless();

// Whether windows show their pictures through SDL's software renderer, which the first window
// chooses where the only GL draws on the processor; false headless and before any window.
bool UserPresentsInSoftware();

// Why SDL's video could not start (its own message), so that the windows are records only
// although a display was asked for; "" when it started or a headless driver was chosen.
std::string UserDisplayFailure();

// The program's question of the window system before it starts: whether the environment names a
// display (or a run without one that the user chose), which, and why it could not be opened.
struct UserDisplay {
  bool named = false;
  std::string name;     // "" when only a headless run was chosen
  std::string failure;  // UserDisplayFailure; "" when it opened or none was named
};
UserDisplay UserAskDisplay();

// Pixels are 0x00RRGGBB, rows `pitchBytes` apart.
//
// A copy of width × height pixels onto the screen with its top-left at (x, y), which the
// caller keeps inside the screen. What lands in the client area of a visible window goes into
// that window's picture, which is then shown; the rest falls on the desktop and is lost.
void UserScreenWrite(int x, int y, int width, int height, const std::uint32_t* pixels, int pitchBytes);

// The pixel the screen shows at (x, y): the picture of the newest visible window whose client
// area holds it, else 0 (the desktop is black).
std::uint32_t UserScreenPixel(int x, int y);

// A listener receives every message box in place of the screen and standard error; MessageBoxA
// then answers IDOK. Null restores the normal boxes.
typedef void (*MessageBoxListener)(HWND owner, const char* text, const char* caption, UINT type,
                                   void* context);
void SetMessageBoxListener(MessageBoxListener listener, void* context);
// True: boxes are drawn and run the modal loop also headless (until input closes them), so
// that tests see the box as a user would. False (the default) restores standard error.
void SetMessageBoxesDrawnHeadless(bool drawn);

// The window's title as the window system shows it, in UTF-8 (GetWindowTextA gives the
// program's own bytes); empty for no window.
std::string UserWindowTitleUtf8(HWND window);

// False: windows created from now on stay private to this process, so that a program running
// the player's code offline is never found as a running copy. True (the default) lists them.
void UserShareWindowsWithOtherProcesses(bool shared);

// The thread's one modal loop, run by menus, message boxes and the open dialog: it dispatches
// posted messages (also those from other processes) and input until `finished(context)` is
// true. `waitFd` (-1 for none), when readable, also wakes the loop, so that a caller can wait on
// a child process's pipe; `finished` is asked again after every wake. A quit request made
// while it runs ends it too, as it ends a Win32 dialog's loop, and stays for the caller's
// loop: false then. (A request made before it began is only kept; menus and message boxes
// run the loop to their end whatever comes.)
typedef bool (*ModalLoopFinished)(void* context);
bool UserRunModalLoop(ModalLoopFinished finished, void* context, int waitFd);

// Input for the window that has it, as a backend reports it: the SDL backend turns SDL's events
// into these, and tests inject them headless. Each becomes the messages Win32 would make of it:
// keys are posted as WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP with Alt held, and for F10 and Alt
// itself), buttons as WM_LBUTTONDOWN/UP (WM_LBUTTONDBLCLK for the second press of a double click
// in a CS_DBLCLKS class) and WM_RBUTTONDOWN/UP, the close button as WM_SYSCOMMAND SC_CLOSE;
// focus and minimising are sent at once (WM_ACTIVATE with WM_SETFOCUS or WM_KILLFOCUS, WM_SIZE).
enum class UserInputKind {
  kKeyDown,
  kKeyUp,
  kButtonDown,
  kButtonUp,
  kMouseMove,
  kCloseButton,
  kFocusGained,
  kFocusLost,
  kMinimized,
  kRestored,
};
enum class UserMouseButton { kLeft, kRight };
struct UserInput {
  UserInputKind kind;
  WPARAM key = 0;       // keys: the virtual-key code
  bool repeat = false;  // keys: a further press while the key is held
  bool alt = false;     // keys: Alt is held
  UserMouseButton button = UserMouseButton::kLeft;
  int clicks = 1;  // buttons: 2 (any even count) for the second press of a double click
  int x = 0;       // mouse: client coordinates of the window
  int y = 0;
};
void UserInjectInput(HWND window, const UserInput& input);
