// A window class whose procedure logs every message before DefWindowProcA handles it, and a
// fixture that makes such windows and empties the queue around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user32/user32.h"

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Seen> g_seen;
// What the procedure answers WM_CREATE with.
inline LRESULT g_createResult = 0;
inline UINT g_lastPlacementFlags = 0;
// WM_CREATE's record as the procedure saw it.
inline std::string g_createdClass;
inline int g_createdWidth = 0;

inline LRESULT LoggingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(Seen{window, message, wParam, lParam});
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    g_createdClass = create->lpszClass;
    g_createdWidth = create->cx;
    return g_createResult;
  }
  if (message == WM_WINDOWPOSCHANGING) {
    g_lastPlacementFlags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
    RECT frame{};
    GetWindowRect(window, &frame);
    g_seen.back().wParam = static_cast<WPARAM>(frame.left);  // where the window still is
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

constexpr char kLoggedClass[] = "Logged_Test";         // CS_DBLCLKS
constexpr char kLoggedPlainClass[] = "Logged_Plain";   // no double clicks

class LoggedWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Register(kLoggedClass, CS_DBLCLKS);
    Register(kLoggedPlainClass, 0);
  }
  void SetUp() override {
    DrainQueue();
    g_seen.clear();
    g_createResult = 0;
  }
  void TearDown() override {
    for (HWND w : made) DestroyWindow(w);
    DrainQueue();
  }

  HWND Make(const char* title = "t", DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
            const char* className = kLoggedClass) {
    const HWND w = CreateWindowExA(0, className, title, style, 10, 10, 460, 300, nullptr, nullptr, nullptr, nullptr);
    made.push_back(w);
    return w;
  }

  static void DrainQueue() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Dispatches what is queued, up to and without WM_QUIT.
  static void DispatchQueued() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT) {
      PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }

  static std::vector<UINT> MessagesSeen() {
    std::vector<UINT> messages;
    for (const Seen& s : g_seen) messages.push_back(s.message);
    return messages;
  }

  std::vector<HWND> made;

 private:
  static void Register(const char* name, UINT style) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = LoggingProcedure;
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);
  }
};
