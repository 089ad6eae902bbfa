// Stand-in for kernel32's change notifications: a handle that becomes signalled when something
// changes in a folder, so that a program can notice a file saved there without reading it
// again and again. Windows-style names go through the file name resolver (file_names.h).
//
//   FindFirstChangeNotificationA  one folder, not its subfolders (watchSubtree must be FALSE);
//                       FILE_NOTIFY_CHANGE_FILE_NAME (a file made, deleted or renamed into or
//                       out of the folder) and FILE_NOTIFY_CHANGE_LAST_WRITE (a file written
//                       and closed: a writer still busy does not signal). INVALID_HANDLE_VALUE
//                       for another filter, a name that resolves to no folder, or a failure
//   WaitForSingleObject  for these handles only; a timeout of 0 only looks
//   FindNextChangeNotification  resets the signal; changes after the signal signal again
//   FindCloseChangeNotification
// One thread uses a handle.
#pragma once

#include "platform/windows_types.h"

constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x00000001;
constexpr DWORD FILE_NOTIFY_CHANGE_LAST_WRITE = 0x00000010;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

HANDLE FindFirstChangeNotificationA(LPCSTR pathName, BOOL watchSubtree, DWORD notifyFilter);
BOOL FindNextChangeNotification(HANDLE change);
BOOL FindCloseChangeNotification(HANDLE change);
// WAIT_OBJECT_0 once a change came, WAIT_TIMEOUT when none came in `milliseconds`, WAIT_FAILED
// for a handle that is not a change notification's.
DWORD WaitForSingleObject(HANDLE change, DWORD milliseconds);
