// The debugger output channel: standard error, or a listener that tests install.
#include <cstdio>

#include "platform/kernel32/kernel32.h"

namespace {
DebugListener g_listener = nullptr;
void* g_listenerContext = nullptr;
}  // namespace

void SetDebugListener(DebugListener listener, void* context) {
  g_listener = listener;
  g_listenerContext = context;
}

void OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  if (g_listener != nullptr) {
    g_listener(text, g_listenerContext);
    return;
  }
  std::fputs(text, stderr);
  std::fflush(stderr);
}
