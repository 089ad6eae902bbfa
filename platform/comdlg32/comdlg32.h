// Stand-in for the common dialogs (comdlg32) that the system calls: the open-file dialog.
//
//   GetOpenFileNameA      the desktop's own file chooser (zenity, else kdialog), run as a child
//                         process inside the window system's modal loop, so that posted messages
//                         are still dispatched while it shows
//   CommDlgExtendedError  why the last GetOpenFileNameA gave FALSE (0 for a cancel)
//
// Partial: one file is chosen; flags, custom filters, the initial directory and hooks are not
// read. The chosen path is the file system's own (UTF-8) name.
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
// A path that does not fit nMaxFile is refused, never cut.
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
DWORD CommDlgExtendedError();
