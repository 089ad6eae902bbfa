// Private to the window-system stand-in: the system menu shown by the layer.
#pragma once

#include "platform/user32/user32.h"

// Opens the window's system menu as a popup over its client area with its top-left near `at`
// (client coordinates), runs the modal loop until an entry is chosen or the menu is closed,
// and posts the chosen entry as WM_SYSCOMMAND. WM_ENTERMENULOOP and WM_EXITMENULOOP are sent
// around it.
void TrackSystemMenu(HWND window, POINT at);
