// Private to the window-system stand-in: the table of what a backend does for the layer. Two
// backends exist: SDL2 (windows on a display) and headless (windows are records only); the one
// the process uses is the first of a named list whose probe says it can run, chosen once, on
// the first call that needs it (backend.cpp). A backend keeps its own window behind each record
// (WindowRecord::view, its own struct derived from BackendView).
#pragma once

#include <cstdint>
#include <string>

#include "platform/user32/window_private.h"

struct ScreenSize {
  int width;
  int height;
};

struct WindowBackend {
  bool headless;
  // How long the queue may sleep in poll before it asks the backend for input again; -1 when
  // the backend's input arrives only through the sources the queue already waits on.
  int inputPollMs;
  // Makes the record's view (hidden); false when the backend cannot make one.
  bool (*createView)(HWND window, WindowRecord& record);
  void (*destroyView)(WindowRecord& record);
  // Brings the view in line with the record's geometry, visibility and topmost state.
  void (*placeView)(WindowRecord& record);
  // Shows `pixels` (the client area's picture with its overlay, pictureWidth × pictureHeight).
  void (*showPicture)(WindowRecord& record, const std::uint32_t* pixels);
  void (*setTitle)(WindowRecord& record, const char* titleUtf8);
  // kIconSizePixels square, 0x00RRGGBB.
  void (*setIcon)(WindowRecord& record, const std::uint32_t* pixels);
  void (*minimize)(WindowRecord& record, bool minimized);
  // Turns the input that has arrived into messages (UserInjectInput) without waiting.
  void (*pumpInput)();
  // A descriptor that becomes readable when input arrives, for the queue's waits to wake on
  // beside inputPollMs; -1 when there is none.
  int (*inputFd)();
  // The screen's size in pixels.
  ScreenSize (*screenSize)();
};

extern const WindowBackend kSdlWindowBackend;       // sdl_backend.cpp

// On SDL's X11 driver: a lost display connection ends the process with status 3 and one line.
void CatchDisplayLoss();  // display_loss.cpp
extern const WindowBackend kHeadlessWindowBackend;  // headless_backend.cpp

// One backend in the list that the choice walks: its name, its probe (whether it can run here;
// else `failure` says why not when a display was wanted), whether the environment names a
// display it reaches (the name in `display`, "" when only a driver was named), and its table.
struct WindowBackendEntry {
  const char* name;
  bool (*probe)(std::string& failure);
  bool (*named)(std::string& display);
  const WindowBackend* table;
};

const WindowBackend& Backend();
