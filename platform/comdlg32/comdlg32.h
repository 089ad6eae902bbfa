// Stand-in for the common dialogs (comdlg32) that the system calls: the open-file dialog.
//
//   GetOpenFileNameA      the desktop's own file chooser (zenity, else kdialog), run as a child
//                         process inside the window system's modal loop, so that posted messages
//                         are still dispatched while it shows
//   CommDlgExtendedError  why the last GetOpenFileNameA gave FALSE (0 for a cancel)
//
// Partial: one file is chosen; flags, custom filters, the initial directory and hooks are not
// read, and lpstrDefExt has nothing to do, since both choosers give only existing files. The
// chosen path is the file system's own (UTF-8) name.
//
// The chooser is zenity when it is in a folder of PATH, else kdialog, started straight from an
// argument vector (no shell). Title and filter descriptions are the program's ANSI text (GetACP)
// and reach the chooser as UTF-8. The filter pair at nFilterIndex is shown first; its patterns
// match without regard to case for both choosers: every ASCII letter outside a bracket
// expression becomes a bracket of both cases (*.bms → *.[bB][mM][sS]).
//
// The chooser needs a display: with neither DISPLAY nor WAYLAND_DISPLAY set, or with neither
// program on PATH, the call gives FALSE (CDERR_INITIALIZATION) and one line on standard error
// naming the programs. Only these variables count, not whether the window system itself opened
// a display, so a test can put a fake chooser first on PATH and set WAYLAND_DISPLAY (or
// DISPLAY) to any value while the windows stay headless.
#pragma once

#include <cstdint>

#include "platform/windows_types.h"

struct OPENFILENAMEA {
  DWORD lStructSize;  // sizeof(OPENFILENAMEA)
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of description and ';'-separated patterns, each zero-ended; "" ends
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based pair shown first
  LPSTR lpstrFile;     // in: initial name (ignored); out: the chosen path
  DWORD nMaxFile;      // bytes of lpstrFile, the zero included
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  std::intptr_t lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};

// CommDlgExtendedError's codes.
constexpr DWORD CDERR_INITIALIZATION = 0x0002;  // no chooser program could be run
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE with the path in lpstrFile; FALSE on cancel or failure (CommDlgExtendedError says which).
// A path that does not fit nMaxFile is refused (FNERR_BUFFERTOOSMALL), never cut; lpstrFile is
// then left as it was. The window system's modal loop runs while the chooser shows, so posted
// messages reach their windows before this returns; a quit request made meanwhile ends the
// chooser and gives FALSE as a cancel does, the request staying for the caller's loop.
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
DWORD CommDlgExtendedError();
