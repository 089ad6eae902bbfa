// Private to the window-system stand-in: the registry that makes this process's top-level
// windows visible to other processes of the same user, and theirs to this one. Each window is
// a Unix datagram socket in the per-user directory (runtime_dir_private.h); what is posted to a
// window of another process travels as one datagram (window_datagram_private.h) and arrives
// through the receiving process's queue as a posted message.
#pragma once

#include <string>
#include <vector>

#include "platform/user32/user32.h"

// Gives the window its socket and lets the queue wait on it. False (the window stays private
// to this process) when the directory is refused, the socket's path would be too long for its
// class name, or the socket cannot be made; each says why on standard error.
bool RegistryAddWindow(HWND window, const char* className);
// Removes the window's socket; nothing for a window that has none.
void RegistryRemoveWindow(HWND window);

struct OtherProcessWindow {
  HWND window;
  std::string className;
};

// The live windows of other processes, ordered by process and then by age. Sockets whose
// process is gone (or which nobody listens on any more) are removed on the way.
std::vector<OtherProcessWindow> ListOtherProcessWindows();

// False when the window is gone.
bool OtherProcessClassName(HWND window, std::string* className);

// Sends WM_COPYDATA with the record's bytes to the window of another process, which gets it as
// a sent message. FALSE when the record is missing or too long, or as PostToOtherProcess.
BOOL SendCopyDataToOtherProcess(HWND window, WPARAM sender, const COPYDATASTRUCT* data);

// Sends the message to the window of another process. FALSE when it carries pointers, when the
// window is gone, or when its process does not take it in time.
BOOL PostToOtherProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
