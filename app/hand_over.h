// CWndFinder: finds the running copies of the program, the top-level windows of its class, so
// that a second start can hand its command over to one of them.
#pragma once

#include "platform/user32/user32.h"

constexpr const char* kMainWindowClass = "Velmora_QX";

class CWndFinder {
 public:
  CWndFinder() : phAll(nullptr), nAll(0), phMatch(nullptr), nMatch(0) {}
  ~CWndFinder();
  CWndFinder(const CWndFinder&) = delete;
  CWndFinder& operator=(const CWndFinder&) = delete;

  // Empties both lists, then lists every top-level window in phAll. 0, or 1 when the
  // enumeration failed.
  int EnumAll();
  // The windows of class `className` (exact, case-sensitive) other than `exclude`, in phMatch.
  // 0, or 1 when the enumeration or a class-name query failed (matches so far are kept).
  int FindClass(const char* className, HWND exclude);
  static BOOL EnumProc(HWND window, LPARAM context);
  // Posts the message to every window of the match list.
  void PostToMatches(UINT message, WPARAM wParam) const;

  HWND* phAll;
  int nAll;
  HWND* phMatch;
  int nMatch;

 private:
  static void Append(HWND** pph, int* pn, HWND window);
  static void Clear(HWND** pph, int* pn);
};

// A second start's chart path, made absolute, sent to the one running copy before the options,
// which opens it unless it is the chart it has. True when there is no path or it was sent;
// false, with one line on standard error, when it names no file or is too long to be a chart
// path (kChartPathBytes).
bool HandOverChartPath(const char* line, const CWndFinder& finder);
