// Finding windows: enumeration, class names and the search by class and title.
#include <strings.h>

#include <cstring>
#include <vector>

#include "platform/user32/window_private.h"

BOOL EnumWindows(WNDENUMPROC callback, LPARAM context) {
  if (callback == nullptr) return FALSE;
  // The callback may make or destroy windows: the handles are taken first.
  std::vector<HWND> windows;
  for (const auto& entry : WindowRecords()) windows.push_back(reinterpret_cast<HWND>(entry.first));
  for (HWND window : windows) {
    if (FindWindowRecord(window) != nullptr && !callback(window, context)) return FALSE;
  }
  return TRUE;
}

int GetClassNameA(HWND window, LPSTR className, int size) {
  const WindowRecord* record = FindWindowRecord(window);
  return record != nullptr ? CopyWindowString(record->windowClass->name, className, size) : 0;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  for (const auto& entry : WindowRecords()) {
    const WindowRecord& record = entry.second;
    if (className != nullptr && strcasecmp(record.windowClass->name.c_str(), className) != 0) continue;
    if (windowName != nullptr && record.title != windowName) continue;
    return reinterpret_cast<HWND>(entry.first);
  }
  return nullptr;
}
