// The debug log: one printf-style line at a time to the debugger channel. Every subsystem
// writes its failures here; each line starts with the class and method that writes it and
// ends in "\n".
#pragma once

#include "platform/windows_types.h"

// Longest line that is written; the rest is cut off (its "\n" may be lost with it).
constexpr int kDebugLogLineChars = 259;

// Always returns 1.
int DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "HRESULT->" and the DirectSound name of the result, or "UnknownError".
void LogDSResult(HRESULT result);
