// Private to the window-system stand-in's SDL2 backend: its views and the event translation.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/user32/user32_control.h"
#include "platform/user32/window_private.h"

// One SDL window with a renderer and a streaming texture per window record. The picture is
// shown enlarged by SdlScale() with nearest-neighbour pixels.
struct SdlView : BackendView {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;  // null until the first picture; remade when the picture's size changes
  int textureWidth;
  int textureHeight;
  RECT client;  // as last placed, screen coordinates, unscaled
  POINT placedAt;  // the position last asked of SDL (PlaceFrameCorner)
  bool visible;
  bool topmost;
};

inline SdlView* SdlViewOf(const WindowRecord& record) { return static_cast<SdlView*>(record.view); }

// Whether SDL's video starts on a driver that shows windows; else `failure` says why not when a
// display was wanted. Quits what it started when it fails.
bool ProbeSdlVideo(std::string& failure);

// Whether the environment names a display that SDL's drivers reach (X11's or Wayland's), in
// `display`, or a video driver of SDL's (the user's choice of a headless run, say).
bool SdlDisplayNamed(std::string& display);

// The whole factor (1 to 4) by which pictures are enlarged: VELMORA_SCALE when it is set to one
// of these, else the largest that the display's size comfortably holds. Chosen once.
int SdlScale();

// The window of this process whose view is the SDL window with that id; null when none.
HWND SdlWindowOf(Uint32 windowId);

// What an SDL event means as input for one of our windows; false when it means nothing (or
// nothing that goes through UserInjectInput).
bool SdlEventToInput(const SDL_Event& event, HWND* window, UserInput* input);

// Win32's virtual-key code of an SDL key; 0 for keys that have none here.
WPARAM VirtualKeyOf(SDL_Keycode key);

void SdlPumpInput();
