// A window class whose procedure is DefWindowProcA, for tests that need a window and nothing of
// its messages.
#pragma once

#include "platform/user32/user32.h"

// A second registration of the name fails and changes nothing, so fixtures may call this each
// time they make a window.
inline void RegisterPlainWindowClass(const char* name) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = name;
  RegisterClassExA(&windowClass);
}
