// The backend choice: SDL2 where a real video driver runs, else headless. Made once, on the
// first call of the window system that needs it, and held for the process.
#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/user32/backend_private.h"
#include "platform/user32/user32_control.h"

namespace {

// SDL's "dummy" and "offscreen" drivers run without a screen anyone sees.
bool IsHeadlessDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

// SDL falls back to its offscreen driver by itself when no real one starts: only a headless
// driver named in SDL_VIDEODRIVER is the user's choice.
bool ChoseHeadlessDriver() {
  const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return chosen != nullptr && IsHeadlessDriver(chosen);
}

std::string g_displayFailure;  // why no display opened, when one was wanted

bool OpenSdlVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_displayFailure = SDL_GetError();
    if (g_displayFailure.empty()) g_displayFailure = "no video driver started";
    return false;
  }
  if (!IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) CatchDisplayLoss();
    return true;
  }
  if (!ChoseHeadlessDriver()) g_displayFailure = "no video driver reaches it";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

}  // namespace

const WindowBackend& Backend() {
  static const WindowBackend& chosen = OpenSdlVideo() ? kSdlWindowBackend : kHeadlessWindowBackend;
  return chosen;
}

bool UserIsHeadless() { return Backend().headless; }

std::string UserDisplayFailure() {
  Backend();
  return g_displayFailure;
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  const ScreenSize size = Backend().screenSize();
  return index == SM_CXSCREEN ? size.width : size.height;
}
