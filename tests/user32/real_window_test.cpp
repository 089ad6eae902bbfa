// Real SDL2 windows on an Xvfb display of the test's own: input sent with xdotool arrives as
// messages, and a CP932 title reads as UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "platform/winmm/winmm.h"
#include "platform/user32/popup_drawing_private.h"
#include "platform/user32/resources.h"
#include "platform/user32/window_private.h"
#include "tests/support/bmp_fields.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"
#include "tests/user32/logged_window.h"
#include "tests/video/xvfb.h"

// SDL's X11 video opens a D-Bus connection whose process-wide allocations libdbus frees only
// at its own shutdown, which SDL leaves alone; the leak checker is not to count them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// The menu test's state: what the screen showed while the menu was open.
struct MenuShot {
  std::string display;
  std::string path;
  std::vector<MenuLine> lines;
  int differences = -1;
  std::string first;
};
MenuShot g_menuShot;

// Pixels of the screen at `origin` that differ from the menu popup's picture (first entry
// highlighted, as the menu opens).
int CountDifferences(const Picture& shot, POINT origin, const PopupPicture& popup, std::string* first) {
  int differences = 0;
  for (int y = 0; y < popup.height; ++y) {
    for (int x = 0; x < popup.width; ++x) {
      const std::uint32_t seen = shot.At(origin.x + x, origin.y + y);
      const std::uint32_t drawn = popup.pixels[static_cast<std::size_t>(y) * popup.width + x];
      if (seen != drawn && differences++ == 0) {
        *first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return differences;
}

// Dispatched inside the menu's loop: looks at the screen, then closes the menu with Escape.
LRESULT ShootTheMenu(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    const PopupPicture popup = DrawMenuPopup(g_menuShot.lines, 0);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    for (int attempt = 0; attempt < 20 && g_menuShot.differences != 0; ++attempt) {
      Picture shot;
      if (Screenshot(g_menuShot.display, g_menuShot.path, &shot)) {
        g_menuShot.differences = CountDifferences(shot, origin, popup, &g_menuShot.first);
      }
      if (g_menuShot.differences != 0) Sleep(50);
    }
    UserInput escape{UserInputKind::kKeyDown};
    escape.key = VK_ESCAPE;
    UserInjectInput(window, escape);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The command's standard output, without the final newline; empty when it failed.
std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  if (pclose(pipe) != 0) return "";
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

class RealWindow : public LoggedWindows {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new Xvfb(800, 600);
    if (xvfb_->display().empty()) return;
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    LoggedWindows::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    if (xvfb_->display().empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to test on";
    if (Shell("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_FALSE(UserIsHeadless()) << "SDL's x11 driver runs on " << xvfb_->display();
    LoggedWindows::SetUp();
  }

  // A shown window and its X window id, found by its (unique) title.
  std::string MakeShown(const char* title, HWND* window) {
    *window = Make(title, WS_POPUP | WS_VISIBLE);
    for (int attempt = 0; attempt < 50; ++attempt) {
      DispatchQueued();
      const std::string id = Shell(std::string("xdotool search --name '^") + title + "$'");
      if (!id.empty()) return id.substr(0, id.find('\n'));
      Sleep(20);
    }
    return "";
  }

  // Dispatches what comes for up to two seconds or until `message` has reached the procedure.
  static bool Await(UINT message, WPARAM wParam) {
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < 2000) {
      DispatchQueued();
      for (const Seen& s : g_seen) {
        if (s.message == message && s.wParam == wParam) return true;
      }
      Sleep(5);
    }
    return false;
  }

  static Xvfb* xvfb_;
};

Xvfb* RealWindow::xvfb_ = nullptr;

TEST_F(RealWindow, AKeyPressAndADoubleClickArriveAsMessages) {
  HWND window = nullptr;
  const std::string id = MakeShown("Velmora input test", &window);
  ASSERT_FALSE(id.empty()) << "xdotool finds the SDL window by its title";
  ASSERT_FALSE(Shell("xdotool windowfocus --sync " + id + " key Return; echo done").empty());
  EXPECT_TRUE(Await(WM_KEYDOWN, VK_RETURN)) << "Enter reached the procedure as WM_KEYDOWN 13";

  g_seen.clear();
  ASSERT_FALSE(Shell("xdotool mousemove --window " + id + " 30 20 click --repeat 2 --delay 60 1; echo done").empty());
  EXPECT_TRUE(Await(WM_LBUTTONDBLCLK, MK_LBUTTON)) << "the second press of the double click";
  bool pressFirst = false;
  for (const Seen& s : g_seen) {
    if (s.message == WM_LBUTTONDOWN) pressFirst = true;
    if (s.message == WM_LBUTTONDBLCLK) {
      EXPECT_TRUE(pressFirst) << "a plain press comes before the double click";
      EXPECT_EQ(s.lParam, MAKELPARAM(30, 20)) << "client coordinates";
      break;
    }
  }
}

TEST_F(RealWindow, ACp932TitleReadsAsUtf8) {
  HWND window = nullptr;
  const std::string id = MakeShown("Velmora title test", &window);
  ASSERT_FALSE(id.empty());
  // "-Trance- テスト  [誰か] " in CP932.
  ASSERT_TRUE(SetWindowTextA(window, "-Trance- \x83\x65\x83\x58\x83\x67  [\x92\x4e\x82\xa9] "));
  DispatchQueued();
  EXPECT_EQ(Shell("xdotool getwindowname " + id), "-Trance- テスト  [誰か] ");
}

TEST_F(RealWindow, TheOpenSystemMenuShowsOverTheWindowsPicture) {
  if (Shell("command -v import").empty()) GTEST_SKIP() << "ImageMagick's import is not installed";
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ShootTheMenu;
  windowClass.lpszClassName = "RealWindow_Menu";
  RegisterClassExA(&windowClass);
  const HWND window = CreateWindowExA(0, "RealWindow_Menu", "menu", WS_POPUP | WS_VISIBLE, 40, 30, 300, 200, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  made.push_back(window);
  for (const MenuEntry& entry : GetSystemMenu(window, FALSE)->entries) {
    g_menuShot.lines.push_back(MenuLine{entry.text, entry.separator});
  }
  TempDir dir;
  g_menuShot.display = getenv("DISPLAY");
  g_menuShot.path = (dir.path() / "screen.ppm").string();
  UserInput f10{UserInputKind::kKeyDown};
  f10.key = VK_F10;
  UserInjectInput(window, f10);
  PostMessageA(window, WM_USER, 0, 0);
  DispatchQueued();
  EXPECT_EQ(g_menuShot.differences, 0) << "pixels of the open menu that differ from its picture; first at "
                                       << g_menuShot.first;
}

// A 32 × 32 8-bit icon: the top half red, the bottom half blue (rows are stored bottom-up).
std::string IconFile() {
  RawBmpFields fields;
  fields.width = fields.height = kIconSizePixels;
  fields.bitCount = 8;
  fields.colourCount = 2;
  fields.table = std::string("\xFF\x00\x00\x00\x00\x00\xFF\x00", 8);  // blue, red (B, G, R, 0)
  for (int row = 0; row < kIconSizePixels; ++row) fields.pixels += std::string(32, row < 16 ? '\0' : '\1');
  return MakeBmp(fields);
}

TEST_F(RealWindow, TheWindowShowsItsClassIcon) {
  if (Shell("command -v xprop").empty()) GTEST_SKIP() << "xprop is not installed";
  static const std::string file = IconFile();
  static const ResourceEntry entries[] = {
      {103, ResourceKind::kIcon, reinterpret_cast<const BYTE*>(file.data()), file.size()}};
  UserRegisterResources(entries, 1);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(103));
  windowClass.lpszClassName = "RealWindow_Icon";
  ASSERT_NE(windowClass.hIcon, nullptr);
  RegisterClassExA(&windowClass);
  const HWND window = CreateWindowExA(0, "RealWindow_Icon", "Velmora icon test", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                      nullptr, nullptr, nullptr, nullptr);
  made.push_back(window);
  UserRegisterResources(nullptr, 0);
  std::string id;
  for (int attempt = 0; attempt < 50 && id.empty(); ++attempt, Sleep(20)) {
    DispatchQueued();
    id = Shell("xdotool search --name '^Velmora icon test$'");
  }
  ASSERT_FALSE(id.empty());
  const std::string xid = id.substr(0, id.find('\n'));
  const std::string icon = Shell("xprop -notype -f _NET_WM_ICON 32c -id " + xid + " _NET_WM_ICON");
  // Width, height, then ARGB pixels row by row from the top.
  const std::string top = "32, 32, " + std::to_string(0xFFFF0000u) + ", ";
  ASSERT_NE(icon.find(top), std::string::npos) << "32 × 32, red at the top-left: " << icon.substr(0, 80);
  EXPECT_NE(icon.find(std::to_string(0xFF0000FFu)), std::string::npos) << "blue below";
}

}  // namespace
