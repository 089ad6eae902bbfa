// Private to the window-system stand-in: the file name of a window's socket in the per-user
// directory, which carries everything another process needs to list the window without asking
// it: the owner's process id, the window's handle and its class name.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

struct WindowSocketName {
  pid_t pid;
  std::uint64_t handle;
  std::string className;  // any bytes
};

// "<pid>.<handle as 16 hex digits>.<class name>", where the class name keeps ASCII letters,
// digits, '_' and '-' and writes every other byte as %XX, so that no name holds '/', '.', a zero
// byte or anything a shell or terminal would read specially.
std::string FormatWindowSocketName(const WindowSocketName& name);

// False for any file name that FormatWindowSocketName would not have written, and for a handle
// whose process part is not `pid`.
bool ParseWindowSocketName(const std::string& fileName, WindowSocketName* name);

// The process id part of a window handle.
inline pid_t WindowHandlePid(std::uint64_t handle) { return static_cast<pid_t>(handle >> 32); }
