// Real SDL2 windows on an Xvfb display of the test's own: input sent with xdotool arrives as
// messages, and a CP932 title reads as UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "platform/winmm/winmm.h"
#include "platform/user32/resources.h"
#include "platform/user32/window_private.h"
#include "tests/support/bmp_fields.h"
#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"
#include "tests/user32/logged_window.h"
#include "tests/video/xvfb.h"

namespace {

// Starts one Xvfb server for the whole suite and points SDL's X11 driver at it, so the windows
// made here are real X windows. The tests act from outside through xdotool and xprop as child
// processes, then read the result from g_seen or from a tool's output. Events reach the procedure
// only when the test dispatches them, so MakeShown and Await keep calling DispatchQueued while
// they wait. Without a display or xdotool, SetUp skips the test before the base class's SetUp
// runs.
class RealWindow : public LoggedWindows {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new Xvfb(800, 600);
    if (xvfb_->display().empty()) return;
    // Both variables must be in place before the base class's suite setup, since SDL picks its
    // driver and display from them when video starts. The 1 replaces values already set.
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
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_FALSE(UserIsHeadless()) << "SDL's x11 driver runs on " << xvfb_->display();
    LoggedWindows::SetUp();
  }

  // A shown window and its X window id, found by its (unique) title.
  std::string MakeShown(const char* title, HWND* window) {
    *window = Make(title, WS_POPUP | WS_VISIBLE);
    // Gives up after 50 searches with 20 ms between them, at least a second in all; the empty
    // string then tells the caller that no window was found.
    for (int attempt = 0; attempt < 50; ++attempt) {
      DispatchQueued();
      // xdotool reads the name as a regular expression. The anchors demand the whole title, and a
      // title with special characters would be taken as a pattern.
      const std::string id = ProgramOutput({"xdotool", "search", "--name", std::string("^") + title + "$"});
      // The output has one id per line, and only the first is kept.
      if (!id.empty()) return id.substr(0, id.find('\n'));
      Sleep(20);
    }
    return "";
  }

  // Dispatches what comes for up to two seconds or until `message` has reached the procedure.
  static bool Await(UINT message, WPARAM wParam) {
    const DWORD start = timeGetTime();
    // The unsigned difference stays right when the timer wraps: from 0xFFFFFF00 to 0x100 it is
    // 512.
    while (timeGetTime() - start < 2000) {
      DispatchQueued();
      // Searches the whole log, including entries from before the call, so a test clears g_seen
      // first if an older match could count.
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
  // The --sync makes xdotool wait for the focus change, as the key goes to whichever window has
  // the focus.
  const ChildResult key = RunChild({"xdotool", "windowfocus", "--sync", id, "key", "Return"});
  ASSERT_EQ(key.status, 0) << key.err;
  EXPECT_TRUE(Await(WM_KEYDOWN, VK_RETURN)) << "Enter reached the procedure as WM_KEYDOWN 13";

  g_seen.clear();
  const ChildResult click =
      RunChild({"xdotool", "mousemove", "--window", id, "30", "20", "click", "--repeat", "2", "--delay", "60", "1"});
  ASSERT_EQ(click.status, 0) << click.err;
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
  EXPECT_EQ(ProgramOutput({"xdotool", "getwindowname", id}), "-Trance- テスト  [誰か] ");
}

// A 32 × 32 8-bit icon: the top half red, the bottom half blue (rows are stored bottom-up).
std::string IconFile() {
  RawBmpFields fields;
  fields.width = fields.height = kIconSizePixels;
  fields.bitCount = 8;
  fields.colourCount = 2;
  fields.table = std::string("\xFF\x00\x00\x00\x00\x00\xFF\x00", 8);  // blue, red (B, G, R, 0)
  // The first 16 rows stored are the lower half, and they use colour 0, the blue one. A row of 32
  // one-byte pixels is already a multiple of four, so it needs no padding.
  for (int row = 0; row < kIconSizePixels; ++row) fields.pixels += std::string(32, row < 16 ? '\0' : '\1');
  return MakeBmp(fields);
}

TEST_F(RealWindow, TheWindowShowsItsClassIcon) {
  if (!HaveProgram("xprop")) GTEST_SKIP() << "xprop is not installed";
  // Static, because the entries below hold a pointer to these bytes and not a copy.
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
  // The icon has been loaded and the window made by now, so the table can be withdrawn before
  // other tests look up resources.
  UserRegisterResources(nullptr, 0);
  std::string id;
  // The pause is in the loop's step, so it also runs once after the search that succeeds.
  for (int attempt = 0; attempt < 50 && id.empty(); ++attempt, Sleep(20)) {
    DispatchQueued();
    id = ProgramOutput({"xdotool", "search", "--name", "^Velmora icon test$"});
  }
  ASSERT_FALSE(id.empty());
  const std::string xid = id.substr(0, id.find('\n'));
  // The format 32c prints the property as decimal numbers, which is why the colours are turned
  // into decimal text: opaque red, 0xFFFF0000, is looked for as 4294901760.
  const std::string icon = ProgramOutput({"xprop", "-notype", "-f", "_NET_WM_ICON", "32c", "-id", xid, "_NET_WM_ICON"});
  // Width, height, then ARGB pixels row by row from the top.
  const std::string top = "32, 32, " + std::to_string(0xFFFF0000u) + ", ";
  ASSERT_NE(icon.find(top), std::string::npos) << "32 × 32, red at the top-left: " << icon.substr(0, 80);
  EXPECT_NE(icon.find(std::to_string(0xFF0000FFu)), std::string::npos) << "blue below";
}

}  // namespace
