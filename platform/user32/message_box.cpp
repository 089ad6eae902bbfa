// Message boxes: a listener's (tests), SDL's box where a display is open, else standard error.
#include <SDL.h>

#include <cstdio>

#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "platform/user32/window_private.h"

namespace {

MessageBoxListener g_listener = nullptr;
void* g_listenerContext = nullptr;

Uint32 SdlBoxFlags(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

bool ShowSdlBox(HWND owner, const char* text, const char* caption, UINT type) {
  const WindowRecord* record = FindWindowRecord(owner);
  SDL_Window* parent = record != nullptr && record->view != nullptr ? SdlViewWindow(record->view) : nullptr;
  return SDL_ShowSimpleMessageBox(SdlBoxFlags(type), caption, text, parent) == 0;
}

}  // namespace

void SetMessageBoxListener(MessageBoxListener listener, void* context) {
  g_listener = listener;
  g_listenerContext = context;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if ((type & MB_TYPEMASK) != MB_OK) return 0;
  const char* shownText = text != nullptr ? text : "";
  const char* shownCaption = caption != nullptr ? caption : "Error";  // Win32's default caption
  if (g_listener != nullptr) {
    g_listener(owner, shownText, shownCaption, type, g_listenerContext);
    return IDOK;
  }
  // Under SDL's dummy driver a box "succeeds" unseen; DisplayOpen is false there, so such
  // boxes go to standard error instead.
  if (DisplayOpen() && ShowSdlBox(owner, shownText, shownCaption, type)) return IDOK;
  std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
  std::fflush(stderr);
  return IDOK;
}
