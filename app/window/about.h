// The About box: the program's name and version, its authors and the keys that move in the
// chart, with playback held while it shows.
#pragma once

#include "platform/user32/user32.h"

constexpr const char* kAboutText =
    "Velmora " VELMORA_VERSION "\n  the Velmora developers\n\n"
    "Enter: play from the start measure   Space: pause\n"
    "Left, Right: the measure before, after\n"
    "Home: back to the start measure\n"
    "Up, Down: scroll faster, slower   F5: reload";

void ShowAboutBox(HWND window);
