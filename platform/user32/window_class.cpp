// Window classes: registered by name, looked up when a window is made. Class names compare
// without regard to ASCII case, as in Win32. Classes live until the process ends.
#include <strings.h>

#include <list>

#include "platform/user32/user32.h"
#include "platform/user32/window_private.h"

struct HCURSOR__ {
  int shape;
};

namespace {

// A list, so that the records that windows point to never move.
std::list<WindowClass>& Classes() {
  static std::list<WindowClass> classes;
  return classes;
}

bool IsIntResource(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

}  // namespace

const WindowClass* FindWindowClass(const char* name) {
  if (name == nullptr || IsIntResource(name)) return nullptr;
  for (const WindowClass& windowClass : Classes()) {
    if (strcasecmp(windowClass.name.c_str(), name) == 0) return &windowClass;
  }
  return nullptr;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpfnWndProc == nullptr) {
    return 0;
  }
  const LPCSTR name = windowClass->lpszClassName;
  if (name == nullptr || IsIntResource(name) || name[0] == '\0' || FindWindowClass(name) != nullptr) return 0;
  Classes().push_back(WindowClass{name, windowClass->style, windowClass->lpfnWndProc, windowClass->hIcon,
                                  windowClass->hCursor, windowClass->hbrBackground});
  // Win32's string atoms start at 0xC000.
  return static_cast<ATOM>(0xC000 + Classes().size() - 1);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  static HCURSOR__ arrow{32512};
  return instance == nullptr && name == IDC_ARROW ? &arrow : nullptr;
}
