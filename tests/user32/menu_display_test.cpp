// The system menu of a real SDL2 window on an Xvfb display: opened with Alt+Space through
// xdotool, seen in a screenshot, compared with a golden picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "platform/user32/popup_drawing_private.h"
#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "tests/support/child_program.h"
#include "tests/support/png_image.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_tools.h"
#include "tests/video/xvfb.h"

namespace {

constexpr UINT kTakeScreenshot = WM_USER + 1;
constexpr const char* kTitle = "Velmora menu picture";
constexpr UINT kLoadId = 0x1010;
constexpr UINT kAboutId = 0x1020;

// What the window's procedure saw, and the screenshot it took while the menu was open.
struct Observed {
  std::string display;
  std::string screenshotPath;
  PixelImage shot;
  bool tookShot = false;
  bool menuClosed = false;
};
Observed g_observed;

// The screenshot is taken from inside the menu's modal loop, which dispatches this window's
// posted messages; then Escape closes the menu.
LRESULT MenuShotProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ENTERMENULOOP:
      PostMessageA(window, kTakeScreenshot, 0, 0);
      return 0;
    case kTakeScreenshot:
      Sleep(200);  // the X server shows a presented picture a moment later
      g_observed.tookShot = Screenshot(g_observed.display, g_observed.screenshotPath, g_observed.shot);
      RunChild({"xdotool", "key", "Escape"});
      return 0;
    case WM_EXITMENULOOP:
      g_observed.menuClosed = true;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void AddEntry(HWND window, UINT id, const char* text) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = text != nullptr ? MIIM_ID | MIIM_STRING : MIIM_FTYPE;
  info.fType = text != nullptr ? 0 : MFT_SEPARATOR;
  info.wID = id;
  info.dwTypeData = const_cast<char*>(text);
  ASSERT_TRUE(InsertMenuItemA(GetSystemMenu(window, FALSE), 0xFFFF, TRUE, &info));
}

TEST(RealWindowMenu, AltSpaceShowsTheSystemMenuOverTheWindow) {
  if (!HaveProgram("xdotool") || !HaveProgram("import")) GTEST_SKIP() << "xdotool or ImageMagick's import is missing";
  Xvfb xvfb(800, 600);
  if (xvfb.display().empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to test on";
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("VELMORA_SCALE", "1", 1);
  ASSERT_FALSE(UserIsHeadless()) << "SDL's x11 driver runs on " << xvfb.display();
  TempDir dir;
  g_observed.display = xvfb.display();
  g_observed.screenshotPath = (dir.path() / "screen.ppm").string();

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = MenuShotProcedure;
  windowClass.lpszClassName = "Velmora_MenuShot";
  ASSERT_TRUE(RegisterClassExA(&windowClass));
  const HWND window = CreateWindowExA(0, "Velmora_MenuShot", kTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                      60, 40, 460, 310, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  AddEntry(window, 0, nullptr);
  AddEntry(window, kLoadId, "&Load");
  AddEntry(window, 0, nullptr);
  AddEntry(window, kAboutId, "&About...");
  POINT origin{0, 0};
  ClientToScreen(window, &origin);

  // xdotool gives the window the keyboard (there is no window manager to do it) and presses the keys.
  const ChildResult keys =
      RunChild({"xdotool", "search", "--sync", "--name", kTitle, "windowfocus", "--sync", "key", "alt+space"});
  ASSERT_EQ(keys.status, 0) << keys.err;
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  DestroyWindow(window);
  ASSERT_TRUE(g_observed.menuClosed) << "the menu opened and Escape closed it";
  ASSERT_TRUE(g_observed.tookShot) << "ImageMagick's import took no screenshot";

  const std::string golden = std::string(VELMORA_SOURCE_DIR) + "/tests/user32/golden/system_menu_on_screen.png";
  PixelImage expected;
  if (std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr) {
    const PopupPicture menu = DrawMenuPopup({{"&Minimize", false}, {"", true}, {"&Close", false}, {"", true},
                                             {"&Load", false}, {"", true}, {"&About...", false}},
                                            0);
    ASSERT_TRUE(WritePng(golden, Crop(g_observed.shot, origin.x, origin.y, menu.width, menu.height)));
  }
  ASSERT_TRUE(ReadPng(golden, expected)) << "missing picture " << golden;
  EXPECT_EQ(ComparePixels(expected, Crop(g_observed.shot, origin.x, origin.y, expected.width, expected.height)), "")
      << "the menu's area of the screen against " << golden;
}

}  // namespace
