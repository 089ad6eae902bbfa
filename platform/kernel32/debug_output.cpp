// The debugger output channel: a listener that tests install, else standard error when the
// user asks for it.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel32/kernel32.h"

namespace {

DebugListener g_listener = nullptr;
void* g_listenerContext = nullptr;

bool AskedInEnvironment() {
  const char* value = std::getenv("VELMORA_DEBUG");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// Read once, at first use, from any thread.
std::atomic<bool>& Shown() {
  static std::atomic<bool> shown{AskedInEnvironment()};
  return shown;
}

}  // namespace

void ShowDebugOutput(bool shown) { Shown() = shown; }

bool DebugOutputShown() { return Shown(); }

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
  if (!Shown()) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}
