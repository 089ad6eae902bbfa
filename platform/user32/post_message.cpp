// PostMessageA: where a posted message goes. A window of this process takes it through this
// thread's queue (message_queue_private.h); a window of another process through its socket
// (window_registry_private.h). The choice lives here, so that neither of those two includes the
// other's header for it.
#include "platform/user32/message_queue_private.h"
#include "platform/user32/user32.h"
#include "platform/user32/window_private.h"
#include "platform/user32/window_registry_private.h"

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !IsOwnWindowHandle(window)) return PostToOtherProcess(window, message, wParam, lParam);
  if (window != nullptr && FindWindowRecord(window) == nullptr) return FALSE;
  QueuePost(window, message, wParam, lParam);
  return TRUE;
}
