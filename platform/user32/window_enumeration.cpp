// Finding windows: enumeration, class names and the search by class and title.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/user32/window_private.h"
#include "platform/user32/window_registry_private.h"

BOOL EnumWindows(WNDENUMPROC callback, LPARAM context) {
  if (callback == nullptr) return FALSE;
  // The callback may make or destroy windows: the handles are taken first.
  std::vector<HWND> windows;
  for (const auto& entry : WindowRecords()) windows.push_back(reinterpret_cast<HWND>(entry.first));
  for (HWND window : windows) {
    if (FindWindowRecord(window) != nullptr && !callback(window, context)) return FALSE;
  }
  for (const OtherProcessWindow& other : ListOtherProcessWindows()) {
    if (!callback(other.window, context)) return FALSE;
  }
  return TRUE;
}

int GetClassNameA(HWND window, LPSTR className, int size) {
  if (!IsOwnWindowHandle(window)) {
    std::string name;
    return OtherProcessClassName(window, &name) ? CopyWindowString(name, className, size) : 0;
  }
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
  // Other processes' titles are not known here, so a search by title finds only our windows.
  if (windowName != nullptr) return nullptr;
  for (const OtherProcessWindow& other : ListOtherProcessWindows()) {
    if (className == nullptr || strcasecmp(other.className.c_str(), className) == 0) return other.window;
  }
  return nullptr;
}
