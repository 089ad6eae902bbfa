// A window class with nothing but a procedure (DefWindowProcA unless given), for tests and
// benchmarks that need a window.
#pragma once

#include "platform/user32/user32.h"

// A second registration of the name fails (0) and changes nothing, so fixtures may call this
// each time they make a window.
inline ATOM RegisterPlainWindowClass(const char* name, WNDPROC procedure = DefWindowProcA) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = name;
  return RegisterClassExA(&windowClass);
}
