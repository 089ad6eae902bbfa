// Stand-in for the parts of kernel32 that the system calls.
//
//   OutputDebugStringA  the debugger channel; on Linux that is standard error. The text is
//                       written as given, nothing added.
//   Sleep               milliseconds; on the virtual clock it advances the clock instead.
//
// Extensions of this layer (not Win32):
//   SetDebugListener    sends debugger output to a function instead (tests read the log).
//
// See also clock.h (the process clock and its virtual mode) and file_names.h (how names from
// charts and dialogs are found on a Linux file system).
#pragma once

#include "platform/windows_types.h"

void OutputDebugStringA(LPCSTR text);
void Sleep(DWORD milliseconds);

// A listener receives every OutputDebugStringA text in place of standard error. Null restores
// standard error. Not thread-safe: set it while no other thread writes debug output.
typedef void (*DebugListener)(const char* text, void* context);
void SetDebugListener(DebugListener listener, void* context);
