// A headless window with a CDDraw on it, on the virtual clock, with message boxes collected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ddraw/ddraw_control.h"
#include "platform/kernel32/clock.h"
#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "tests/support/plain_window_class.h"
#include "video/screen.h"

constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kClientWidth = 452;
constexpr int kClientHeight = 280;

struct ShownBox {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every read moves the clock on, so Present's busy wait ends.
    PlatformClockUseVirtual(1000000, 1);
    SetMessageBoxListener(&ScreenTest::RecordBox, this);
    RegisterPlainWindowClass("Velmora_QX");
    window = CreateWindowExA(0, "Velmora_QX", "Now Initializing & Loading...", kMainWindowStyle, CW_USEDEFAULT, 0,
                             CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
  }

  void TearDown() override {
    delete screen;
    DestroyWindow(window);
    DDrawClearFailures();
    SetMessageBoxListener(nullptr, nullptr);
    PlatformClockUseReal();
    EXPECT_EQ(DDrawLiveSurfaceCount(), 0) << "CDDraw releases every surface it made";
  }

  // A CDDraw whose window's client area has its top-left at screen (x, y).
  void InitAtClient(int x, int y) {
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kMainWindowStyle, FALSE, 0);
    screen = new CDDraw;
    ASSERT_EQ(screen->Init(window, x + frame.left, y + frame.top, kClientWidth, kClientHeight), 0);
  }

  DDrawPixels Pixels(IDirectDrawSurface7* surface) const {
    DDrawPixels p{};
    EXPECT_TRUE(DDrawGetPixels(surface, &p));
    return p;
  }

  static std::uint32_t At(const DDrawPixels& p, int x, int y) {
    return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.pitchBytes / 4) + x];
  }

  // Gives every pixel of the surface its own non-zero value.
  void Number(IDirectDrawSurface7* surface) const {
    const DDrawPixels p = Pixels(surface);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        p.pixels[static_cast<std::size_t>(y) * (p.pitchBytes / 4) + x] = static_cast<std::uint32_t>(y << 12 | x) | 0x800000;
      }
    }
  }

  static void RecordBox(HWND owner, const char* text, const char* caption, UINT type, void* self) {
    static_cast<ScreenTest*>(self)->boxes.push_back(ShownBox{owner, text, caption, type});
  }

  HWND window = nullptr;
  CDDraw* screen = nullptr;
  std::vector<ShownBox> boxes;
};
