// The backend choice: the first of kWindowBackends whose probe says it can run, made once, on
// the first call of the window system that needs it, and held for the process.
#include <string>

#include "platform/user32/backend_private.h"
#include "platform/user32/sdl_backend_private.h"
#include "platform/user32/user32_control.h"

namespace {

bool AlwaysRuns(std::string&) { return true; }
bool NamesNoDisplay(std::string&) { return false; }

// In the order they are tried. A backend of its own (a Wayland window, say) goes before SDL's,
// with a probe that says whether it can run here and what names its display.
const WindowBackendEntry kWindowBackends[] = {
    {"sdl", ProbeSdlVideo, SdlDisplayNamed, &kSdlWindowBackend},
    {"headless", AlwaysRuns, NamesNoDisplay, &kHeadlessWindowBackend},
};

std::string g_displayFailure;  // why no display opened, when one was wanted

// The headless backend always runs, so the walk ends at it at the latest.
const WindowBackend& Choose() {
  for (const WindowBackendEntry& entry : kWindowBackends) {
    std::string failure;
    const bool runs = entry.probe(failure);
    if (g_displayFailure.empty()) g_displayFailure = failure;
    if (runs) return *entry.table;
  }
  return kHeadlessWindowBackend;
}

}  // namespace

const WindowBackend& Backend() {
  static const WindowBackend& chosen = Choose();
  return chosen;
}

bool UserIsHeadless() { return Backend().headless; }

std::string UserDisplayFailure() {
  Backend();
  return g_displayFailure;
}

UserDisplay UserAskDisplay() {
  UserDisplay display;
  for (const WindowBackendEntry& entry : kWindowBackends) {
    if (entry.named(display.name)) {
      display.named = true;
      break;
    }
  }
  if (display.named) display.failure = UserDisplayFailure();
  return display;
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  const ScreenSize size = Backend().screenSize();
  return index == SM_CXSCREEN ? size.width : size.height;
}
