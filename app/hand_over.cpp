// Finding the running copies by window class, and handing a chart path over to one.
#include "app/hand_over.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/window/messages.h"
#include "app/window/open_chart.h"
#include "chart/chart.h"
#include "platform/kernel32/file_names.h"
#include "sound/debug_log.h"

namespace {
constexpr int kClassNameBytes = 256;
}  // namespace

CWndFinder::~CWndFinder() {
  Clear(&phAll, &nAll);
  Clear(&phMatch, &nMatch);
}

void CWndFinder::Clear(HWND** pph, int* pn) {
  std::free(*pph);
  *pph = nullptr;
  *pn = 0;
}

// Grows by one entry per append; a window that cannot be stored is left out.
void CWndFinder::Append(HWND** pph, int* pn, HWND window) {
  // Kept in a local first: when realloc fails the old block stays valid, and *pph must still hold
  // it to be freed later.
  void* grown = std::realloc(*pph, sizeof(HWND) * static_cast<std::size_t>(*pn + 1));
  if (grown == nullptr) return;
  *pph = static_cast<HWND*>(grown);
  (*pph)[(*pn)++] = window;
}

// Gets the finder through the context value that EnumAll passes; returning TRUE even after a
// failed append keeps the enumeration going.
BOOL CWndFinder::EnumProc(HWND window, LPARAM context) {
  CWndFinder* finder = reinterpret_cast<CWndFinder*>(context);
  Append(&finder->phAll, &finder->nAll, window);
  return TRUE;
}

int CWndFinder::EnumAll() {
  Clear(&phAll, &nAll);
  Clear(&phMatch, &nMatch);
  return EnumWindows(&CWndFinder::EnumProc, reinterpret_cast<LPARAM>(this)) ? 0 : 1;
}

int CWndFinder::FindClass(const char* className, HWND exclude) {
  if (EnumAll() != 0) return 1;
  Clear(&phMatch, &nMatch);
  for (int i = 0; i < nAll; ++i) {
    char name[kClassNameBytes];
    // One failed query ends the search, so windows later in the list are not tested.
    if (GetClassNameA(phAll[i], name, kClassNameBytes) == 0) {
      DebugLog("GetClassNameError\n");
      return 1;
    }
    if (std::strcmp(name, className) == 0 && phAll[i] != exclude) {
      DebugLog("SameClassName!\n");
      Append(&phMatch, &nMatch, phAll[i]);
    }
  }
  return 0;
}

void CWndFinder::PostToMatches(UINT message, WPARAM wParam) const {
  for (int i = 0; i < nMatch; ++i) PostMessageA(phMatch[i], message, wParam, 0);
}

bool HandOverChartPath(const char* line, const CWndFinder& finder) {
  std::string path = FindChartPath(line);
  if (path.empty()) return true;
  StripPathQuotes(&path);
  char full[kChartPathBytes];
  // The running copy may have another current folder, where a relative path would name a different
  // file.
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (length == 0) {
    std::fprintf(stderr, "velmora: no chart at %s; nothing was handed to the running copy\n", path.c_str());
    return false;
  }
  // When the buffer is too small the call returns the size needed, terminator included; on success
  // the terminator is not counted, so kChartPathBytes - 1 is the longest length that passes.
  if (length >= sizeof full) {
    std::fprintf(stderr, "velmora: the chart path %s is longer than %d bytes; nothing was handed to the running copy\n",
                 path.c_str(), kChartPathBytes - 1);
    return false;
  }
  COPYDATASTRUCT data{kChartPathCopyTag, length, full};
  for (int i = 0; i < finder.nMatch; ++i) {
    // Sent, not posted: the call returns only after the receiver has handled it, so data and full,
    // both on this stack, outlive their use.
    SendMessageA(finder.phMatch[i], WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
  return true;
}
