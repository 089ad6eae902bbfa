// Top-level windows: creation and destruction with their messages, geometry and state, kept in
// records that the backend mirrors onto its views.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/user32/backend_private.h"
#include "platform/user32/user32.h"
#include "platform/user32/window_private.h"
#include "platform/user32/window_registry_private.h"

namespace {

// A handle is (process id << 32) | (serial << 4): unique across the processes of the machine,
// and clear of HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST.
constexpr int kHandlePidShift = 32;
constexpr int kHandleSerialShift = 4;
constexpr int kDefaultX = 100;
constexpr int kDefaultY = 100;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

std::uintptr_t g_lastSerial = 0;
pid_t g_viewsOwner = 0;  // the process whose exit ends the views still open

std::uintptr_t OwnPidBits() { return static_cast<std::uintptr_t>(getpid()) << kHandlePidShift; }

std::uintptr_t NextHandleValue() { return OwnPidBits() | (++g_lastSerial << kHandleSerialShift); }

void SetStyle(DWORD& styles, DWORD style, bool on) {
  if (on) styles |= style;
  else styles &= ~style;
}

// Brings the picture and the view in line with the record's geometry and state.
void SyncWindow(WindowRecord& record) {
  const int width = ClientWidth(record);
  const int height = ClientHeight(record);
  if (width != record.pictureWidth || height != record.pictureHeight) {
    record.picture.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    record.pictureWidth = width;
    record.pictureHeight = height;
  }
  Backend().placeView(record);
}

void ApplyInsertAfter(WindowRecord& record, HWND insertAfter) {
  // A window sent to the bottom loses its topmost place, as in Win32.
  if (insertAfter == HWND_TOPMOST) SetStyle(record.exStyle, WS_EX_TOPMOST, true);
  else if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) SetStyle(record.exStyle, WS_EX_TOPMOST, false);
}

void ApplyPlacement(WindowRecord& record, const WINDOWPOS& pos) {
  RECT& frame = record.frame;
  if ((pos.flags & SWP_NOMOVE) == 0) {
    frame = RECT{pos.x, pos.y, pos.x + (frame.right - frame.left), pos.y + (frame.bottom - frame.top)};
  }
  if ((pos.flags & SWP_NOSIZE) == 0) {
    frame.right = frame.left + std::max(pos.cx, 0);
    frame.bottom = frame.top + std::max(pos.cy, 0);
  }
  if ((pos.flags & SWP_NOZORDER) == 0) ApplyInsertAfter(record, pos.hwndInsertAfter);
  if ((pos.flags & SWP_SHOWWINDOW) != 0) SetStyle(record.style, WS_VISIBLE, true);
  else if ((pos.flags & SWP_HIDEWINDOW) != 0) SetStyle(record.style, WS_VISIBLE, false);
}

RECT InitialFrame(int x, int y, int width, int height) {
  if (x == CW_USEDEFAULT) {
    x = kDefaultX;
    y = kDefaultY;
  }
  if (width == CW_USEDEFAULT) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }
  return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

// A process's end takes its windows with it, as on Windows: the views of those still open go
// before their records do. A forked child's exit leaves its parent's views alone.
void DestroyViewsAtExit() {
  if (getpid() != g_viewsOwner) return;
  for (auto& entry : WindowRecords()) Backend().destroyView(entry.second);
}

// Registered after the records exist, so that it runs before they go.
void EnsureViewsGoAtExit() {
  if (g_viewsOwner == getpid()) return;
  g_viewsOwner = getpid();
  std::atexit(DestroyViewsAtExit);
}

// The record, its view and what the view shows; null when the backend cannot make the view.
WindowRecord* AddWindow(HWND handle, const WindowClass& windowClass, LPCSTR title, DWORD style, DWORD exStyle,
                        const RECT& frame) {
  WindowRecord& record = WindowRecords()[reinterpret_cast<std::uintptr_t>(handle)];
  EnsureViewsGoAtExit();
  record.title = title != nullptr ? title : "";
  record.windowClass = &windowClass;
  record.style = style;
  record.exStyle = exStyle;
  record.frame = frame;
  record.pictureWidth = record.pictureHeight = 0;
  record.minimized = record.destroying = false;
  record.view = nullptr;
  if (!Backend().createView(handle, record)) {
    WindowRecords().erase(reinterpret_cast<std::uintptr_t>(handle));
    return nullptr;
  }
  SyncWindow(record);
  ShowWindowTitle(record);
  ShowWindowIcon(record);
  return &record;
}

}  // namespace

std::map<std::uintptr_t, WindowRecord>& WindowRecords() {
  static std::map<std::uintptr_t, WindowRecord> records;
  return records;
}

WindowRecord* FindWindowRecord(HWND window) {
  auto& records = WindowRecords();
  const auto found = records.find(reinterpret_cast<std::uintptr_t>(window));
  return found == records.end() ? nullptr : &found->second;
}

bool IsOwnWindowHandle(HWND window) {
  const auto value = reinterpret_cast<std::uintptr_t>(window);
  return (value >> kHandlePidShift) == static_cast<std::uintptr_t>(getpid());
}

RECT ClientRectOnScreen(const WindowRecord& record) {
  const RECT insets = FrameInsets(record.style, record.exStyle, false);
  RECT client{record.frame.left + insets.left, record.frame.top + insets.top, record.frame.right - insets.right,
              record.frame.bottom - insets.bottom};
  client.right = std::max(client.right, client.left);
  client.bottom = std::max(client.bottom, client.top);
  return client;
}

int ClientWidth(const WindowRecord& record) {
  const RECT client = ClientRectOnScreen(record);
  return client.right - client.left;
}

int ClientHeight(const WindowRecord& record) {
  const RECT client = ClientRectOnScreen(record);
  return client.bottom - client.top;
}

void NoteWindowMinimized(HWND window, bool minimized) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->minimized == minimized) return;
  record->minimized = minimized;
  const LPARAM size =
      minimized ? 0 : MAKELPARAM(static_cast<WORD>(ClientWidth(*record)), static_cast<WORD>(ClientHeight(*record)));
  SendMessageA(window, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED, size);
}

void SetWindowMinimized(HWND window, bool minimized) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->minimized == minimized) return;
  Backend().minimize(*record, minimized);
  NoteWindowMinimized(window, minimized);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (className == nullptr || parent != nullptr || menu != nullptr) return nullptr;
  const WindowClass* windowClass = FindWindowClass(className);
  if (windowClass == nullptr) return nullptr;
  const RECT frame = InitialFrame(x, y, width, height);
  const HWND handle = reinterpret_cast<HWND>(NextHandleValue());
  if (AddWindow(handle, *windowClass, windowName, style, exStyle, frame) == nullptr) return nullptr;
  // Other processes can find the window from WM_CREATE on; without the registry it stays ours alone.
  RegistryAddWindow(handle, windowClass->name.c_str());
  CREATESTRUCTA create{param,       instance,   menu,     parent,    frame.bottom - frame.top, frame.right - frame.left,
                       frame.top,   frame.left, static_cast<LONG>(style), windowName, className, exStyle};
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  if (record->destroying) return TRUE;
  record->destroying = true;
  // The window still exists while its procedure handles WM_DESTROY; only this function erases
  // records, and the flag keeps a nested call from doing so, so `record` stays valid.
  SendMessageA(window, WM_DESTROY, 0, 0);
  Backend().destroyView(*record);
  RegistryRemoveWindow(window);
  WindowRecords().erase(reinterpret_cast<std::uintptr_t>(window));
  return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) != nullptr ? TRUE : FALSE; }

LONG GetWindowLongA(HWND window, int index) {
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(record->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG>(record->exStyle);
  return 0;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  if (FindWindowRecord(window) == nullptr) return FALSE;
  // The procedure sees the change before anything moves and may amend it, as in Win32.
  WINDOWPOS pos{window, insertAfter, x, y, width, height, flags};
  SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  ApplyPlacement(*record, pos);
  SyncWindow(*record);
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || rect == nullptr) return FALSE;
  *rect = record->frame;
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, ClientWidth(*record), ClientHeight(*record)};
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || point == nullptr) return FALSE;
  const RECT client = ClientRectOnScreen(*record);
  point->x += client.left;
  point->y += client.top;
  return TRUE;
}
