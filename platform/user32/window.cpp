// Top-level windows: creation, geometry and state, kept in records; where a display is open,
// each record mirrors itself onto an SDL2 view.
#include <algorithm>

#include "platform/user32/user32.h"
#include "platform/user32/window_private.h"

namespace {

// Handle values stay clear of HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST.
constexpr std::uintptr_t kFirstWindowHandle = 0x10010;
constexpr std::uintptr_t kWindowHandleStep = 4;
constexpr int kDefaultX = 100;
constexpr int kDefaultY = 100;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

std::uintptr_t g_nextWindowHandle = kFirstWindowHandle;

bool HasStyle(DWORD styles, DWORD style) { return (styles & style) != 0; }

void SetStyle(DWORD& styles, DWORD style, bool on) {
  if (on) styles |= style;
  else styles &= ~style;
}

// Brings the picture and the SDL view in line with the record's geometry and state.
void SyncWindow(WindowRecord& record) {
  const int width = ClientWidth(record);
  const int height = ClientHeight(record);
  if (width != record.pictureWidth || height != record.pictureHeight) {
    record.picture.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    record.pictureWidth = width;
    record.pictureHeight = height;
  }
  if (record.view != nullptr) {
    SdlViewPlace(record.view, ClientRectOnScreen(record), HasStyle(record.style, WS_VISIBLE),
                 HasStyle(record.exStyle, WS_EX_TOPMOST));
  }
}

void ApplyInsertAfter(WindowRecord& record, HWND insertAfter) {
  // A window sent to the bottom loses its topmost place, as in Win32.
  if (insertAfter == HWND_TOPMOST) SetStyle(record.exStyle, WS_EX_TOPMOST, true);
  else if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) SetStyle(record.exStyle, WS_EX_TOPMOST, false);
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

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE, LPVOID) {
  if (className == nullptr || parent != nullptr || menu != nullptr) return nullptr;
  if (x == CW_USEDEFAULT) {
    x = kDefaultX;
    y = kDefaultY;
  }
  if (width == CW_USEDEFAULT) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }
  WindowRecord record{windowName != nullptr ? windowName : "", style, exStyle,
                      RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}, {}, 0, 0, nullptr};
  if (DisplayOpen()) {
    record.view = SdlViewCreate(record.title.c_str());
    if (record.view == nullptr) return nullptr;
  }
  const std::uintptr_t handle = g_nextWindowHandle;
  g_nextWindowHandle += kWindowHandleStep;
  WindowRecord& stored = WindowRecords()[handle] = std::move(record);
  SyncWindow(stored);
  return reinterpret_cast<HWND>(handle);
}

BOOL DestroyWindow(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  if (record->view != nullptr) SdlViewDestroy(record->view);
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
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  RECT& frame = record->frame;
  if ((flags & SWP_NOMOVE) == 0) {
    frame = RECT{x, y, x + (frame.right - frame.left), y + (frame.bottom - frame.top)};
  }
  if ((flags & SWP_NOSIZE) == 0) {
    frame.right = frame.left + std::max(width, 0);
    frame.bottom = frame.top + std::max(height, 0);
  }
  if ((flags & SWP_NOZORDER) == 0) ApplyInsertAfter(*record, insertAfter);
  if ((flags & SWP_SHOWWINDOW) != 0) SetStyle(record->style, WS_VISIBLE, true);
  else if ((flags & SWP_HIDEWINDOW) != 0) SetStyle(record->style, WS_VISIBLE, false);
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
