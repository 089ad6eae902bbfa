// The SDL backend's answer to whether it can run: SDL's video started on a driver that shows
// windows, and the display that the environment names for SDL's drivers.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/user32/backend_private.h"
#include "platform/user32/sdl_backend_private.h"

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

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool ProbeSdlVideo(std::string& failure) {
  // SDL's own SIGINT and SIGTERM handlers would turn those signals into a quit event; the
  // program decides what they do (SetConsoleCtrlHandler), else their default action stays.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failure = SDL_GetError();
    if (failure.empty()) failure = "no video driver started";
    return false;
  }
  if (!IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) CatchDisplayLoss();
    return true;
  }
  if (!ChoseHeadlessDriver()) failure = "no video driver reaches it";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

// A chosen SDL video driver (dummy, for headless runs) is taken as the user's intent.
bool SdlDisplayNamed(std::string& display) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (IsSet(name)) {
      display = std::getenv(name);
      return true;
    }
  }
  return IsSet("SDL_VIDEODRIVER");
}
