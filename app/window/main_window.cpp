// The window class, the window and its title.
#include "app/window/main_window.h"

#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/window/window_proc.h"
#include "chart/chart.h"
#include "platform/kernel32/text_encoding.h"

namespace {

// There is no sizing border or maximize box, so the user cannot resize the window; WS_VISIBLE
// shows it on creation.
constexpr DWORD kWindowStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Appends at most maxChars bytes of text, never past the title's bytes in all, as UTF-8: each
// text is read on its own, as velmora-dump reads it, so that a chart's texts in two encodings
// show alike in both.
void Append(std::string& title, std::size_t* bytes, const char* text, std::size_t maxChars) {
  maxChars = AnsiCharactersPrefix(text, maxChars);  // no character cut in two
  std::size_t n = 0;
  while (text[n] != '\0' && n < maxChars && *bytes + n + 1 < kTitleBytes) ++n;
  *bytes += n;
  title += AnsiTextToUtf8(text, n);
}

constexpr WORD kSystemApplicationIcon = 32512;  // IDI_APPLICATION, with no instance

HICON LoadWindowIcon(HINSTANCE instance, int iconId) {
  if (iconId == 0) return LoadIconA(nullptr, MAKEINTRESOURCEA(kSystemApplicationIcon));
  return LoadIconA(instance, MAKEINTRESOURCEA(static_cast<WORD>(iconId)));
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance, int iconId, const char* title, const char* className, int x, int y) {
  // One missing coordinate discards the other too: (100, -1) becomes the default position for
  // both.
  if (x == -1 || y == -1) x = y = CW_USEDEFAULT;
  const HICON icon = LoadWindowIcon(instance, iconId);
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  // Without this style Windows sends the window no double-click messages.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hIconSm = icon;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = className;
  // Registering a class name twice in one process fails, so a second call with the same name
  // returns null here and leaves g_hWnd as it was.
  if (RegisterClassExA(&windowClass) == 0) return nullptr;
  // WndProc already receives messages, WM_CREATE among them, before this call returns and g_hWnd
  // is set; handlers for those must use their own window argument.
  g_hWnd = CreateWindowExA(WS_EX_TOPMOST, className, title, kWindowStyle, x, y, kClientWidth, kClientHeight,
                           nullptr, nullptr, instance, nullptr);
  return g_hWnd;
}

BOOL SetTitleText(HWND window, const char* lead, const char* genre, const char* sep1, const char* title,
                  const char* sep2, const char* artist, const char* tail) {
  std::string text;
  std::size_t bytes = 0;
  Append(text, &bytes, lead, kTitleBytes);
  Append(text, &bytes, genre != nullptr ? genre : "(no genre)", kTitleFieldChars);
  Append(text, &bytes, sep1, kTitleBytes);
  Append(text, &bytes, title != nullptr ? title : "(no title)", kTitleFieldChars);
  Append(text, &bytes, sep2, kTitleBytes);
  Append(text, &bytes, artist != nullptr ? artist : "(no artist)", kTitleFieldChars);
  Append(text, &bytes, tail, kTitleBytes);
  return SetWindowTextA(window, text.c_str());
}

// The fields are empty strings because null would bring in the "(no genre)" placeholders.
void SetLoadingTitle(HWND window) { SetTitleText(window, kLoadingTitle, "", "", "", "", "", ""); }

// A chart with #RANDOM lines shows the values that chose the branches playing: "#RANDOM 2,1".
void SetChartTitle(HWND window) {
  std::string tail = "] ";
  for (int32_t i = 0; i < g_pBMS->nRandomCount; ++i) {
    tail += (i == 0 ? "#RANDOM " : ",") + std::to_string(g_pBMS->nRandomValues[i]);
  }
  if (g_pBMS->nRandomCount > 0) tail += " ";
  SetTitleText(window, "-", g_pBMS->pszGenre, "- ", g_pBMS->pszTitle, "  [", g_pBMS->pszArtist, tail.c_str());
}
