// Message boxes: a listener's (tests); where a display exists, a box drawn by the layer over the
// owner's client area (or in a small window of its own when there is no owner to draw over)
// while the modal loop runs; else standard error.
#include <cstdio>
#include <string>

#include "platform/kernel32/text_encoding.h"
#include "platform/user32/backend_private.h"
#include "platform/user32/modal_loop_private.h"
#include "platform/user32/popup_drawing_private.h"
#include "platform/user32/user32_control.h"
#include "platform/user32/window_private.h"

namespace {

constexpr char kOwnWindowClass[] = "#32770";  // Win32's class of dialog boxes

MessageBoxListener g_listener = nullptr;
void* g_listenerContext = nullptr;
bool g_drawnHeadless = false;

struct BoxSession {
  HWND window;  // the window the box is drawn on
  bool ownWindow;
  RECT okButton;  // client coordinates of `window`
  bool closed = false;
};

std::string Utf8(const char* text) {
  return AnsiTextToUtf8(text, std::char_traits<char>::length(text));
}

// An owner that shows a client area the box fits in.
bool CanDrawOver(const WindowRecord* owner, const PopupPicture& box) {
  return owner != nullptr && !owner->minimized && (owner->style & WS_VISIBLE) != 0 &&
         owner->pictureWidth >= box.width && owner->pictureHeight >= box.height;
}

HWND MakeOwnWindow(const PopupPicture& box) {
  static const ATOM registered = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = kOwnWindowClass;
    return RegisterClassExA(&windowClass);
  }();
  if (registered == 0 && FindWindowClass(kOwnWindowClass) == nullptr) return nullptr;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - box.width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - box.height) / 2;
  return CreateWindowExA(WS_EX_TOPMOST, kOwnWindowClass, "", WS_POPUP | WS_VISIBLE, x, y, box.width, box.height,
                         nullptr, nullptr, nullptr, nullptr);
}

void OnInput(const MSG& message, void* context) {
  auto& box = *static_cast<BoxSession*>(context);
  if (message.message == WM_KEYDOWN) {
    box.closed = message.wParam == VK_RETURN || message.wParam == VK_ESCAPE || message.wParam == VK_SPACE;
  } else if (message.message == WM_LBUTTONUP && message.hwnd == box.window) {
    const POINT at{static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(message.lParam))),
                   static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(message.lParam)))};
    const RECT& ok = box.okButton;
    box.closed = at.x >= ok.left && at.x < ok.right && at.y >= ok.top && at.y < ok.bottom;
  } else if (message.message == WM_SYSCOMMAND && message.hwnd == box.window && box.ownWindow) {
    box.closed = true;  // the close button of the box's own window
  }
}

bool Finished(void* context) {
  const auto& box = *static_cast<const BoxSession*>(context);
  return box.closed || FindWindowRecord(box.window) == nullptr;
}

// False when the box cannot be shown (no window to draw it on).
bool ShowDrawnBox(HWND owner, const char* text, const char* caption, UINT type) {
  const std::string textUtf8 = Utf8(text);
  const std::string captionUtf8 = Utf8(caption);
  PopupPicture picture = DrawMessageBoxPicture(captionUtf8.c_str(), textUtf8.c_str(), type);
  RECT ok = MessageBoxOkButton(captionUtf8.c_str(), textUtf8.c_str(), type);
  const WindowRecord* ownerRecord = FindWindowRecord(owner);
  BoxSession box{owner, !CanDrawOver(ownerRecord, picture), ok};
  POINT at{0, 0};
  if (box.ownWindow) {
    box.window = MakeOwnWindow(picture);
    if (box.window == nullptr) return false;
  } else {
    at = POINT{(ownerRecord->pictureWidth - picture.width) / 2, (ownerRecord->pictureHeight - picture.height) / 2};
  }
  box.okButton = RECT{ok.left + at.x, ok.top + at.y, ok.right + at.x, ok.bottom + at.y};
  SetWindowOverlay(box.window, std::move(picture.pixels), picture.width, picture.height, at);
  RunModalLoop(Finished, &box, -1, OnInput, &box, false);
  if (box.ownWindow) DestroyWindow(box.window);
  else ClearWindowOverlay(box.window);
  return true;
}

}  // namespace

void SetMessageBoxListener(MessageBoxListener listener, void* context) {
  g_listener = listener;
  g_listenerContext = context;
}

void SetMessageBoxesDrawnHeadless(bool drawn) { g_drawnHeadless = drawn; }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if ((type & MB_TYPEMASK) != MB_OK) return 0;
  const char* shownText = text != nullptr ? text : "";
  const char* shownCaption = caption != nullptr ? caption : "Error";  // Win32's default caption
  if (g_listener != nullptr) {
    g_listener(owner, shownText, shownCaption, type, g_listenerContext);
    return IDOK;
  }
  if ((!Backend().headless || g_drawnHeadless) && ShowDrawnBox(owner, shownText, shownCaption, type)) return IDOK;
  std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
  std::fflush(stderr);
  return IDOK;
}
