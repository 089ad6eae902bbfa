// Stand-in for the parts of kernel32 that the system calls.
//
//   OutputDebugStringA  the debugger channel; on Linux that is standard error when asked for
//                       (below). The text is written as given, nothing added.
//   Sleep               milliseconds; on the virtual clock it advances the clock instead.
//   GetACP              the ANSI code page: the encoding of the program's narrow texts. It
//                       starts as 932 (Shift-JIS) and follows the chart last loaded.
//   GetEnvironmentVariableA  the process environment's variables
//
// Extensions of this layer (not Win32):
//   SetDebugListener    sends debugger output to a function instead (tests read the log).
//   ShowDebugOutput     whether debugger output without a listener reaches standard error.
//                       Off unless VELMORA_DEBUG is set to other than "" or "0": a user sees
//                       the lines only when debugging, as on Windows only a debugger shows them.
//   AllocateLargePages  memory for a large array written through once, on large pages where
//   FreeLargePages      the system gives them, so that its first writes fault once every 2 MiB
//                       rather than once every 4 KiB (what VirtualAlloc with MEM_LARGE_PAGES
//                       does for privileged callers). A small block is plain memory.
//   SetAnsiCodePageFromText  decides a chart's encoding from its bytes and makes it the ANSI
//                       code page, as Windows would if the chart's author's locale were set;
//                       the window title and the file name resolver then read the chart's
//                       texts in it. The decision: DetectTextCodePage (text_encoding.h);
//                       for a text read in pieces, a TextCodePageDetector that saw them.
//
// See also console_control.h (Ctrl+C and the signals that end a program), change_notification.h (a folder's changes as a handle to wait on), clock.h (the
// process clock and its virtual mode), file_names.h (how names from
// charts and dialogs are found on a Linux file system) and file_view.h (a file's bytes mapped
// into memory, safe from being cut short while mapped).
#pragma once

#include <cstddef>

#include "platform/windows_types.h"

void OutputDebugStringA(LPCSTR text);
// Null when memory runs out. The block is aligned for any type.
void* AllocateLargePages(std::size_t bytes);
void FreeLargePages(void* block);
void Sleep(DWORD milliseconds);
UINT GetACP();
// The value's length copied (then a zero); the size needed, with the zero, when `size` bytes are
// too few; 0 when the variable is not set.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);

class TextCodePageDetector;

// Returns the code page now in force. Thread-safe, as is GetACP.
UINT SetAnsiCodePageFromText(LPCSTR text, std::size_t size);
UINT SetAnsiCodePageFromText(const TextCodePageDetector& text);

// A listener receives every OutputDebugStringA text in place of standard error. Null restores
// standard error. Not thread-safe: set it while no other thread writes debug output.
typedef void (*DebugListener)(const char* text, void* context);
void SetDebugListener(DebugListener listener, void* context);

// Programs whose users ask for the lines (velmora-dump) show them whatever VELMORA_DEBUG says.
void ShowDebugOutput(bool shown);
bool DebugOutputShown();
