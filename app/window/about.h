// The About box: the program's name and version and its authors, with playback held while it
// shows.
#pragma once

#include "platform/user32/user32.h"

constexpr const char* kAboutText = "Velmora " VELMORA_VERSION "\n  the Velmora developers";

void ShowAboutBox(HWND window);
