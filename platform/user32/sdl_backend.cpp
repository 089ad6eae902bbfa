// The SDL2 backend's views: one SDL window per window record, showing the record's picture
// enlarged by a whole factor, and presenting without waiting for vertical sync (the program
// paces its own frames).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL_syswm.h>

#include "platform/user32/backend_private.h"
#include "platform/user32/sdl_backend_private.h"

namespace {

// Fills the table of functions through which a window record gets and drives its SDL2 window.
// CreateView hangs a BackendView on the record; PlaceView, ShowPicture, SetTitle, SetIcon and
// Minimize use it without a null check, so creation must have succeeded first, and DestroyView
// clears the pointer again. The view remembers what was last applied, so PlaceView and
// EnsureTexture change only what differs. Records stay in unscaled pixels; the factor enters where
// the SDL window is sized.
constexpr int kMaxScale = 4;
// The display size per step of the factor: a 1920 × 1080 display shows pictures twice as large.
constexpr int kScaleStepWidth = 800;
constexpr int kScaleStepHeight = 500;

// SDL windows cannot be 0 pixels wide or high.
int AtLeastOne(LONG pixels) { return std::max<LONG>(pixels, 1); }

// Returns 0 for an unset or unusable value, which makes SdlScale() ask the display instead. Only a
// single digit from 1 to kMaxScale passes: "3" gives 3, while "0", "5" and "12" give 0.
int ScaleFromEnvironment() {
  const char* text = std::getenv("VELMORA_SCALE");
  if (text == nullptr || text[0] < '1' || text[0] > '0' + kMaxScale || text[1] != '\0') return 0;
  return text[0] - '0';
}

// The tighter dimension decides: 2560 × 1440 gives min(3, 2) = 2. A display below 800 × 500 would
// give 0, which the clamp raises to 1.
int ScaleFromDisplay() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return 1;
  return std::clamp(std::min(bounds.w / kScaleStepWidth, bounds.h / kScaleStepHeight), 1, kMaxScale);
}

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

// Mesa's names for a GL that draws on the processor (as under Xvfb or in a virtual machine).
constexpr const char* kProcessorGlNames[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"};
constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's GL_RENDERER

// Whether the renderer presents through a GL that runs on the processor. Its context is current
// right after SDL_CreateRenderer.
bool DrawsGlOnTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  for (const char* processorGl : kProcessorGlNames) {
    if (std::strstr(reinterpret_cast<const char*>(name), processorGl) != nullptr) return true;
  }
  return false;
}

SDL_Renderer* NewRenderer(SDL_Window* window, Uint32 flags) {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  return SDL_CreateRenderer(window, -1, flags);
}

// Presenting a frame through a GL on the processor costs about ten times what SDL's software
// renderer does, which copies into the window's X image without GL (bench/present_bench.cpp).
// A GPU's GL is kept, and so is a renderer the user names in SDL_RENDER_DRIVER. Decided at the
// first view: the GL renderer made the window a GL window, so the view starts again.
bool g_softwarePresenting = false;
bool g_presentingChosen = false;

void UseSoftwarePresenting() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // or SDL shows the window's picture through GL
  g_softwarePresenting = true;
}

// The X server's connection, whose descriptor turns readable when an event comes (Xlib may also
// take events in while it waits for a reply, hence inputPollMs as well); -1 on other drivers.
int g_inputFd = -1;

void FindInputFd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (g_inputFd < 0 && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    g_inputFd = ConnectionNumber(info.info.x11.display);
  }
}

int InputFd() { return g_inputFd; }

bool CreateView(HWND, WindowRecord& record) {
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (window == nullptr) return false;
  SDL_Renderer* renderer = NewRenderer(window, g_softwarePresenting ? SDL_RENDERER_SOFTWARE : 0);
  if (renderer != nullptr && !g_presentingChosen) {
    g_presentingChosen = true;
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && DrawsGlOnTheProcessor(renderer)) {
      UseSoftwarePresenting();
      SDL_DestroyRenderer(renderer);
      SDL_DestroyWindow(window);
      return CreateView(nullptr, record);
    }
  }
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    return false;
  }
  record.view = new SdlView{{}, window, renderer, nullptr, 0, 0, RECT{0, 0, 1, 1}, POINT{0, 0}, false, false};
  FindInputFd(window);
  return true;
}

void DestroyView(WindowRecord& record) {
  SdlView* view = SdlViewOf(record);
  if (view == nullptr) return;
  if (view->texture != nullptr) SDL_DestroyTexture(view->texture);
  SDL_DestroyRenderer(view->renderer);
  SDL_DestroyWindow(view->window);
  delete view;
  record.view = nullptr;
}

// SDL places a window by its client area. A window manager that reports its frame's extents
// gets its frame's outer corner where the record's frame is; until it has (a window not yet
// shown), without a window manager, or with one that reports none, the client area goes where
// the record's client area is, which the rest of the window system counts on.
void PlaceFrameCorner(SdlView* view, const WindowRecord& record) {
  int top = 0;
  int left = 0;
  if (SDL_GetWindowBordersSize(view->window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  const RECT client = ClientRectOnScreen(record);
  const bool framed = top != 0 || left != 0;
  const POINT corner = framed ? POINT{record.frame.left + left, record.frame.top + top} : POINT{client.left, client.top};
  if (corner.x == view->placedAt.x && corner.y == view->placedAt.y) return;
  SDL_SetWindowPosition(view->window, corner.x, corner.y);
  view->placedAt = corner;
}

void PlaceView(WindowRecord& record) {
  SdlView* view = SdlViewOf(record);
  const RECT client = ClientRectOnScreen(record);
  const RECT old = view->client;
  PlaceFrameCorner(view, record);
  const int width = AtLeastOne(client.right - client.left);
  const int height = AtLeastOne(client.bottom - client.top);
  if (width != AtLeastOne(old.right - old.left) || height != AtLeastOne(old.bottom - old.top)) {
    SDL_SetWindowSize(view->window, width * SdlScale(), height * SdlScale());
  }
  view->client = client;
  const bool topmost = (record.exStyle & WS_EX_TOPMOST) != 0;
  if (topmost != view->topmost) SDL_SetWindowAlwaysOnTop(view->window, topmost ? SDL_TRUE : SDL_FALSE);
  view->topmost = topmost;
  const bool visible = (record.style & WS_VISIBLE) != 0;
  if (visible != view->visible) {
    if (visible) SDL_ShowWindow(view->window);
    else SDL_HideWindow(view->window);
  }
  view->visible = visible;
  PlaceFrameCorner(view, record);  // the extents are known once the window manager has framed it
}

void ShowPicture(WindowRecord& record, const std::uint32_t* pixels) {
  SdlView* view = SdlViewOf(record);
  if (!EnsureTexture(view, record.pictureWidth, record.pictureHeight)) return;
  SDL_UpdateTexture(view->texture, nullptr, pixels, record.pictureWidth * 4);
  SDL_RenderClear(view->renderer);
  SDL_RenderCopy(view->renderer, view->texture, nullptr, nullptr);
  SDL_RenderPresent(view->renderer);
}

void SetTitle(WindowRecord& record, const char* titleUtf8) { SDL_SetWindowTitle(SdlViewOf(record)->window, titleUtf8); }

void SetIcon(WindowRecord& record, const std::uint32_t* pixels) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), kIconSizePixels,
                                                         kIconSizePixels, 32, kIconSizePixels * 4,
                                                         SDL_PIXELFORMAT_RGB888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(SdlViewOf(record)->window, icon);
  SDL_FreeSurface(icon);
}

void Minimize(WindowRecord& record, bool minimized) {
  if (minimized) SDL_MinimizeWindow(SdlViewOf(record)->window);
  else SDL_RestoreWindow(SdlViewOf(record)->window);
}

ScreenSize Size() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return ScreenSize{kHeadlessScreenWidth, kHeadlessScreenHeight};
  return ScreenSize{bounds.w, bounds.h};
}

}  // namespace

bool UserPresentsInSoftware() { return g_softwarePresenting; }

// The first call fixes the factor for the life of the process, so SDL's video must be running by
// then unless the environment sets it: a failed display query would pin it to 1.
int SdlScale() {
  static const int scale = [] {
    const int chosen = ScaleFromEnvironment();
    return chosen != 0 ? chosen : ScaleFromDisplay();
  }();
  return scale;
}

HWND SdlWindowOf(Uint32 windowId) {
  for (const auto& entry : WindowRecords()) {
    const SdlView* view = SdlViewOf(entry.second);
    if (view != nullptr && SDL_GetWindowID(view->window) == windowId) return reinterpret_cast<HWND>(entry.first);
  }
  return nullptr;
}

// How long the queue sleeps between looks at SDL's events, which come through no descriptor of
// their own: X events wake it through the connection's (InputFd), but Xlib may have read some
// in already while it waited for a reply.
constexpr int kSdlInputPollMs = 4;

const WindowBackend kSdlWindowBackend{false,   kSdlInputPollMs, CreateView,   DestroyView, PlaceView, ShowPicture, SetTitle,
                                      SetIcon, Minimize,        SdlPumpInput, InputFd,     Size};
