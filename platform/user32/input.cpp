// Input becoming messages for the window that has it. Keys and the mouse are posted to the
// queue as input (a menu or box that runs the modal loop takes them there); focus and size
// changes are sent at once, as Win32 sends them.
#include "platform/user32/message_queue_private.h"
#include "platform/user32/user32_control.h"
#include "platform/user32/window_private.h"

namespace {

// Key messages' lParam: a repeat count of 1, then the context, previous-state and transition
// bits.
constexpr LPARAM kKeyRepeatOne = 1;
constexpr LPARAM kKeyAltDown = LPARAM{1} << 29;
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;
constexpr LPARAM kKeyReleased = LPARAM{1} << 31;

// The buttons held, as mouse messages report them.
WPARAM g_buttonsHeld = 0;

void PostKey(HWND window, const UserInput& input) {
  const bool down = input.kind == UserInputKind::kKeyDown;
  // F10 and Alt itself are system keys even without Alt held.
  const bool system = input.alt || input.key == VK_F10 || input.key == VK_MENU;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM flags = kKeyRepeatOne;
  if (input.alt) flags |= kKeyAltDown;
  if (!down || input.repeat) flags |= kKeyWasDown;
  if (!down) flags |= kKeyReleased;
  QueuePostInput(window, message, input.key, flags);
}

LPARAM Position(const UserInput& input) {
  return MAKELPARAM(static_cast<WORD>(input.x), static_cast<WORD>(input.y));
}

UINT ButtonMessage(const WindowRecord& record, const UserInput& input) {
  const bool down = input.kind == UserInputKind::kButtonDown;
  if (input.button == UserMouseButton::kRight) return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  if (!down) return WM_LBUTTONUP;
  const bool doubleClicks = (record.windowClass->style & CS_DBLCLKS) != 0;
  return doubleClicks && input.clicks > 0 && input.clicks % 2 == 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
}

void PostButton(HWND window, const WindowRecord& record, const UserInput& input) {
  const WPARAM button = input.button == UserMouseButton::kLeft ? MK_LBUTTON : MK_RBUTTON;
  if (input.kind == UserInputKind::kButtonDown) g_buttonsHeld |= button;
  else g_buttonsHeld &= ~button;
  QueuePostInput(window, ButtonMessage(record, input), g_buttonsHeld, Position(input));
}

void SendFocus(HWND window, bool gained) {
  SendMessageA(window, WM_ACTIVATE, gained ? WA_ACTIVE : WA_INACTIVE, 0);
  if (FindWindowRecord(window) != nullptr) SendMessageA(window, gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

}  // namespace

void UserInjectInput(HWND window, const UserInput& input) {
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  switch (input.kind) {
    case UserInputKind::kKeyDown:
    case UserInputKind::kKeyUp:
      return PostKey(window, input);
    case UserInputKind::kButtonDown:
    case UserInputKind::kButtonUp:
      return PostButton(window, *record, input);
    case UserInputKind::kMouseMove:
      return QueuePostInput(window, WM_MOUSEMOVE, g_buttonsHeld, Position(input));
    case UserInputKind::kCloseButton:
      return QueuePostInput(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    case UserInputKind::kFocusGained:
    case UserInputKind::kFocusLost:
      return SendFocus(window, input.kind == UserInputKind::kFocusGained);
    case UserInputKind::kMinimized:
    case UserInputKind::kRestored:
      return NoteWindowMinimized(window, input.kind == UserInputKind::kMinimized);
  }
}
