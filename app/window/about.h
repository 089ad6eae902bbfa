// The About box: the program's name and version and its authors, with playback held while it
// shows.
#pragma once

#include "platform/user32/user32.h"

constexpr const char* kAboutText = "Velmora 0.04\n  the Velmora authors";

void ShowAboutBox(HWND window);
