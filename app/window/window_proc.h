// The main window's procedure: keys, mouse, the system menu, the holds around the system's
// modal loops and the remote commands. Every message then goes on to DefWindowProcA, whose
// result is returned, so closing, moving, minimising and the system menu keep working.
#pragma once

#include "platform/user32/user32.h"

LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
