// The program's entry in its Windows form: the command line is the text after the program's
// name. Returns the exit code: 1 after a hand-over or -Q, 0 when the window cannot be made,
// -1 after a start-up error or a cancelled dialog, otherwise the quit code of the main loop.
#pragma once

#include "platform/windows_types.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// Whether WinMain would end without a window of its own: a copy runs and -D is not given (the
// options are handed over), or -Q is. Such a start needs no display. Changes nothing.
bool OnlyHandsOver(const char* commandLine);
