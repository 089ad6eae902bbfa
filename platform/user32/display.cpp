// The display: SDL2 video where a real video driver runs, else the headless screen. The choice
// is made once, on the first call of the window system, and holds for the process.
#include <SDL.h>

#include <cstring>

#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "platform/user32/window_private.h"

namespace {

enum class Display { kUnchosen, kHeadless, kOpen };
Display g_display = Display::kUnchosen;

// SDL's "dummy" and "offscreen" drivers run without a screen anyone sees.
bool IsHeadlessDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

bool OpenSdlVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (!IsHeadlessDriver(SDL_GetCurrentVideoDriver())) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

}  // namespace

bool DisplayOpen() {
  if (g_display == Display::kUnchosen) g_display = OpenSdlVideo() ? Display::kOpen : Display::kHeadless;
  return g_display == Display::kOpen;
}

bool UserIsHeadless() { return !DisplayOpen(); }

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  SDL_Rect bounds{0, 0, kHeadlessScreenWidth, kHeadlessScreenHeight};
  if (DisplayOpen() && SDL_GetDisplayBounds(0, &bounds) != 0) {
    bounds = SDL_Rect{0, 0, kHeadlessScreenWidth, kHeadlessScreenHeight};
  }
  return index == SM_CXSCREEN ? bounds.w : bounds.h;
}
