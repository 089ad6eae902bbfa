// SDL2 views: one SDL window with a renderer and a streaming texture per window record. A view
// shows its record's picture 1:1 and presents without waiting for vertical sync (the program
// paces its own frames).
#include <SDL.h>

#include <algorithm>

#include "platform/user32/window_private.h"

struct SdlView {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;  // null until the first picture; remade when the picture's size changes
  int textureWidth;
  int textureHeight;
  RECT client;  // as last placed, screen coordinates
  bool visible;
  bool topmost;
};

namespace {

// SDL windows cannot be 0 pixels wide or high.
int AtLeastOne(LONG pixels) { return std::max<LONG>(pixels, 1); }

bool EnsureTexture(SdlView* view, int width, int height) {
  if (view->texture != nullptr && view->textureWidth == width && view->textureHeight == height) return true;
  if (view->texture != nullptr) SDL_DestroyTexture(view->texture);
  // RGB888 is a 32-bit 0x00RRGGBB word per pixel: the pictures' own format.
  view->texture =
      SDL_CreateTexture(view->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  view->textureWidth = width;
  view->textureHeight = height;
  return view->texture != nullptr;
}

}  // namespace

SdlView* SdlViewCreate(const char* title) {
  SDL_Window* window = SDL_CreateWindow(title, 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (window == nullptr) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return new SdlView{window, renderer, nullptr, 0, 0, RECT{0, 0, 1, 1}, false, false};
}

void SdlViewDestroy(SdlView* view) {
  if (view->texture != nullptr) SDL_DestroyTexture(view->texture);
  SDL_DestroyRenderer(view->renderer);
  SDL_DestroyWindow(view->window);
  delete view;
}

void SdlViewPlace(SdlView* view, const RECT& client, bool visible, bool topmost) {
  const RECT old = view->client;
  if (client.left != old.left || client.top != old.top) SDL_SetWindowPosition(view->window, client.left, client.top);
  const int width = AtLeastOne(client.right - client.left);
  const int height = AtLeastOne(client.bottom - client.top);
  if (width != AtLeastOne(old.right - old.left) || height != AtLeastOne(old.bottom - old.top)) {
    SDL_SetWindowSize(view->window, width, height);
  }
  view->client = client;
  if (topmost != view->topmost) SDL_SetWindowAlwaysOnTop(view->window, topmost ? SDL_TRUE : SDL_FALSE);
  view->topmost = topmost;
  if (visible != view->visible) {
    if (visible) SDL_ShowWindow(view->window);
    else SDL_HideWindow(view->window);
  }
  view->visible = visible;
}

void SdlViewShow(SdlView* view, const WindowRecord& record) {
  if (record.pictureWidth <= 0 || record.pictureHeight <= 0) return;
  if (!EnsureTexture(view, record.pictureWidth, record.pictureHeight)) return;
  SDL_UpdateTexture(view->texture, nullptr, record.picture.data(), record.pictureWidth * 4);
  SDL_RenderClear(view->renderer);
  SDL_RenderCopy(view->renderer, view->texture, nullptr, nullptr);
  SDL_RenderPresent(view->renderer);
}

SDL_Window* SdlViewWindow(const SdlView* view) { return view->window; }
