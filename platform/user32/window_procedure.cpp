// Window procedures: messages sent and dispatched to them, and the defaults behind them.
#include "platform/user32/system_menu_private.h"
#include "platform/user32/user32.h"
#include "platform/user32/window_private.h"
#include "platform/user32/window_registry_private.h"

namespace {

// lParam bit 29 of a key message: Alt was held.
constexpr LPARAM kKeyAltDown = LPARAM{1} << 29;
// WM_SYSCOMMAND keeps its low four bits for the system.
constexpr WPARAM kSysCommandMask = 0xFFF0;

LRESULT DefaultSysCommand(HWND window, WPARAM command) {
  switch (command & kSysCommandMask) {
    case SC_CLOSE:
      return SendMessageA(window, WM_CLOSE, 0, 0);
    case SC_MINIMIZE:
      SetWindowMinimized(window, true);
      return 0;
    case SC_RESTORE:
      SetWindowMinimized(window, false);
      return 0;
    case SC_KEYMENU:
      TrackSystemMenu(window, POINT{0, 0});
      return 0;
    default:
      return 0;
  }
}

// F10 and Alt+Space open the system menu.
LRESULT DefaultSysKeyDown(HWND window, WPARAM key, LPARAM flags) {
  if (key == VK_F10) return SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
  if (key == VK_SPACE && (flags & kKeyAltDown) != 0) return SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  return 0;
}

POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
               static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}

}  // namespace

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !IsOwnWindowHandle(window)) {
    if (message != WM_COPYDATA) return 0;
    return SendCopyDataToOtherProcess(window, wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  }
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return 0;
  return record->windowClass->procedure(window, message, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG* message) {
  if (message == nullptr || message->hwnd == nullptr) return 0;
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (FindWindowRecord(window) == nullptr) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      return DefaultSysCommand(window, wParam);
    case WM_SYSKEYDOWN:
      return DefaultSysKeyDown(window, wParam, lParam);
    case WM_RBUTTONUP:
      // A Linux window manager keeps the title bar, so a right click in the client area is the
      // mouse's way to the system menu.
      TrackSystemMenu(window, PointOf(lParam));
      return 0;
    default:
      return 0;
  }
}
