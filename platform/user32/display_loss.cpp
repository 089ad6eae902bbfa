// A display connection that breaks under the program (the X server ended, the session was
// logged out) ends it with a status and a line of its own: Xlib's default handler exits with
// status 1, which an editor reads as a hand-over. SDL loads Xlib itself, so the handler is set
// through the library SDL loaded, which this layer does not link.
#include <dlfcn.h>
#include <unistd.h>

#include "platform/user32/backend_private.h"

namespace {

constexpr int kDisplayLostStatus = 3;

typedef int (*IoErrorHandler)(void* display);
typedef IoErrorHandler (*SetIoErrorHandler)(IoErrorHandler handler);

// Xlib must not be called again from here; only async-signal-safe calls follow.
int OnDisplayLost(void*) {
  static const char kLine[] = "velmora: the connection to the display was lost\n";
  if (write(STDERR_FILENO, kLine, sizeof kLine - 1) < 0) _exit(kDisplayLostStatus);
  _exit(kDisplayLostStatus);
}

}  // namespace

void CatchDisplayLoss() {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  const auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set != nullptr) set(OnDisplayLost);
  dlclose(xlib);  // SDL's own reference keeps the library loaded
}
