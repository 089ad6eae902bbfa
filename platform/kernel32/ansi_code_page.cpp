// The process's ANSI code page: the encoding in which the program's narrow texts (a chart's
// title, the file names it lists) are read when they are shown or looked up.
#include <atomic>

#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding.h"

namespace {
// Read by the window system and the file name resolver, which may run on other threads.
std::atomic<UINT> g_ansiCodePage{kCodePageJapanese};
}  // namespace

UINT GetACP() { return g_ansiCodePage.load(std::memory_order_relaxed); }

UINT SetAnsiCodePageFromText(LPCSTR text, std::size_t size) {
  TextCodePageDetector detector;
  detector.Add(text, size);
  return SetAnsiCodePageFromText(detector);
}

UINT SetAnsiCodePageFromText(const TextCodePageDetector& text) {
  const UINT codePage = text.Decide();
  g_ansiCodePage.store(codePage, std::memory_order_relaxed);
  return codePage;
}
