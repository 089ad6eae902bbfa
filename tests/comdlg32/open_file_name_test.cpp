// GetOpenFileNameA with a fake chooser first on PATH: the chosen path, a cancel, paths that do
// not fit the buffer, a failing or missing chooser, arguments untouched by any shell, posted
// messages dispatched while the chooser shows, and a quit request that closes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/comdlg32/comdlg32.h"
#include "platform/user32/user32.h"
#include "tests/comdlg32/fake_program.h"

namespace {

// The text every buffer starts with. Failing cases compare the buffer with it afterwards, so an
// error path that wrote even one byte into the name would show. With its zero it takes 8 bytes and
// fits the smallest buffer used here, of 10.
constexpr char kInitialName[] = "initial";

// PATH holds only the fake chooser's folder; WAYLAND_DISPLAY names a display nobody opens, so
// that the dialog's display rule is met while the window system stays headless. (DISPLAY would
// do as well, but with it set SDL's start-up has D-Bus try an X11 session bus, which leaks.)
class FakeChooser {
 public:
  FakeChooser()
      : environment_{{"PATH", folder_.path().c_str()}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", "velmora-test"}} {}
  void Is(const std::string& body) const { folder_.Add("zenity", body); }
  std::string File(const char* name) const { return folder_.path() + "/" + name; }

 private:
  // Must stay declared before environment_, whose initialiser reads this folder's path.
  // Destruction runs the other way round: PATH is restored first, and the folder's destructor
  // needs that to find rm.
  FakeProgramFolder folder_;
  ScopedEnvironment environment_;
};

// The record points into buffer, which must outlive it and must not be resized meanwhile. The
// buffer needs room for at least the 8 bytes of kInitialName, as the copy checks nothing.
OPENFILENAMEA Dialog(std::vector<char>& buffer) {
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  // Pairs of label and patterns, each ended by a zero; the literal's own closing zero makes the
  // second one in a row that ends the list.
  dialog.lpstrFilter = "BMS\0*.bms;*.bme\0All\0*.*\0";
  // Counted from 1, so this selects the BMS pair.
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.lpstrDefExt = "bms";
  std::memcpy(buffer.data(), kInitialName, sizeof kInitialName);
  return dialog;
}

TEST(GetOpenFileName, TheChoosersAnswerBecomesTheResult) {
  const std::string path9 = "/abc/d.bm";  // 9 bytes: with its zero it fills a 10-byte buffer
  const struct {
    const char* name;
    std::string body;
    std::size_t bufferBytes;
    BOOL result;
    DWORD error;
    std::string file;  // the buffer afterwards
  } cases[] = {
      {"chosen", "printf '%s\\n' '/charts/\xE6\x9B\xB2/SONG.BMS'", 260, TRUE, 0, "/charts/\xE6\x9B\xB2/SONG.BMS"},
      {"chosen, no newline", "printf /a.bme", 260, TRUE, 0, "/a.bme"},
      {"cancelled", "exit 1", 260, FALSE, 0, kInitialName},
      {"nothing chosen", "exit 0", 260, FALSE, 0, kInitialName},
      {"fills the buffer", "echo " + path9, 10, TRUE, 0, path9},
      {"one byte too long", "echo " + path9 + "x", 10, FALSE, FNERR_BUFFERTOOSMALL, kInitialName},
      {"far too long", "printf /; head -c 100000 /dev/zero | tr '\\0' a; echo", 260, FALSE, FNERR_BUFFERTOOSMALL,
       kInitialName},
      {"chooser fails", "exit 5", 260, FALSE, CDERR_INITIALIZATION, kInitialName},
  };
  for (const auto& c : cases) {
    FakeChooser chooser;
    chooser.Is(c.body);
    std::vector<char> buffer(c.bufferBytes);
    OPENFILENAMEA dialog = Dialog(buffer);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetOpenFileNameA(&dialog), c.result) << c.name;
    testing::internal::GetCapturedStderr();
    // Both a cancel and a failure return FALSE; only this code tells them apart, with 0 for the
    // cancel.
    EXPECT_EQ(CommDlgExtendedError(), c.error) << c.name;
    EXPECT_EQ(std::string(buffer.data()), c.file) << c.name;
  }
}

TEST(GetOpenFileName, NoChooserOrNoDisplayGivesFalse) {
  FakeChooser emptyPath;  // no zenity or kdialog written
  for (const char* display : {"velmora-test", static_cast<const char*>(nullptr)}) {
    ScopedEnvironment environment{{"WAYLAND_DISPLAY", display}};
    std::vector<char> buffer(260);
    OPENFILENAMEA dialog = Dialog(buffer);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetOpenFileNameA(&dialog), FALSE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("zenity"), std::string::npos);
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  }
}

TEST(GetOpenFileName, BadRecordsAreRefused) {
  std::vector<char> buffer(260);
  OPENFILENAMEA wrongSize = Dialog(buffer);
  wrongSize.lStructSize = sizeof wrongSize - 4;
  OPENFILENAMEA noBuffer = Dialog(buffer);
  noBuffer.lpstrFile = nullptr;
  const struct {
    const char* name;
    OPENFILENAMEA* dialog;
    DWORD error;
  } cases[] = {
      {"null", nullptr, CDERR_STRUCTSIZE},
      {"wrong size", &wrongSize, CDERR_STRUCTSIZE},
      {"no buffer", &noBuffer, FNERR_BUFFERTOOSMALL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetOpenFileNameA(c.dialog), FALSE) << c.name;
    EXPECT_EQ(CommDlgExtendedError(), c.error) << c.name;
  }
}

TEST(GetOpenFileName, TitleAndFilterReachTheChooserVerbatim) {
  FakeChooser chooser;
  const std::string recorded = chooser.File("arguments"), marker = chooser.File("ran");
  // The script writes each argument followed by a zero byte, so spaces and quotes inside an
  // argument cannot be confused with the borders between arguments.
  chooser.Is("printf '%s\\0' \"$@\" > '" + recorded + "'; echo /x.bms");
  const std::string title = "Open \"it's\" $(touch " + marker + ") `touch " + marker + "` *";
  std::vector<char> buffer(260);
  OPENFILENAMEA dialog = Dialog(buffer);
  dialog.lpstrTitle = title.c_str();
  // Selects the second pair, All, which is therefore expected as the first filter on the command
  // line.
  dialog.nFilterIndex = 2;
  ASSERT_EQ(GetOpenFileNameA(&dialog), TRUE);

  std::ifstream in(recorded);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string expected;
  // The selected filter leads and the others follow. Semicolons become spaces and each letter
  // becomes a bracket of both cases, so *.bms turns into *.[bB][mM][sS], while *.* has no letters
  // and stays as it is.
  for (const std::string& argument : {std::string("--file-selection"), "--title=" + title,
                                      std::string("--file-filter=All | *.*"),
                                      std::string("--file-filter=BMS | *.[bB][mM][sS] *.[bB][mM][eE]")}) {
    expected += argument + '\0';
  }
  EXPECT_EQ(bytes, expected);
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a shell interpreted the title";
}

// The window's procedure notes each message and whether the chooser had ended by then.
struct Seen {
  UINT message;
  bool chooserEnded;
};
// Global because the window procedure is a plain function with no access to the test's locals.
std::vector<Seen> g_seen;
std::string g_endedMarker;
constexpr UINT kFirst = WM_USER + 1, kSecond = WM_USER + 2;

LRESULT NotingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that window creation and the system send go to the default procedure, so g_seen holds
  // just the two posted ones.
  if (message != kFirst && message != kSecond) return DefWindowProcA(window, message, wParam, lParam);
  g_seen.push_back({message, access(g_endedMarker.c_str(), F_OK) == 0});
  if (message == kFirst) PostMessageA(window, kSecond, 0, 0);  // posted while the chooser shows
  return 0;
}

TEST(GetOpenFileName, PostedMessagesAreDispatchedWhileTheChooserShows) {
  FakeChooser chooser;
  g_endedMarker = chooser.File("ended");
  // The marker file appears after the sleep and before the answer is printed. A message noted
  // without the marker was thus dispatched while the script was still sleeping.
  chooser.Is("sleep 0.3; : > '" + g_endedMarker + "'; echo /x.bms");
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = NotingProc;
  windowClass.lpszClassName = "Velmora_DialogOwner";
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
  HWND owner = CreateWindowExA(0, "Velmora_DialogOwner", "owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);

  g_seen.clear();
  // The test runs no message loop itself, so this message can reach the window only through one
  // inside GetOpenFileNameA.
  ASSERT_TRUE(PostMessageA(owner, kFirst, 0, 0));
  std::vector<char> buffer(260);
  OPENFILENAMEA dialog = Dialog(buffer);
  dialog.hwndOwner = owner;
  EXPECT_EQ(GetOpenFileNameA(&dialog), TRUE);
  const std::vector<std::pair<UINT, bool>> expected = {{kFirst, false}, {kSecond, false}};
  std::vector<std::pair<UINT, bool>> seen;
  // Pairs have the comparison that EXPECT_EQ needs; Seen has none.
  for (const Seen& s : g_seen) seen.push_back({s.message, s.chooserEnded});
  EXPECT_EQ(seen, expected) << "both messages reach the window before the dialog returns, while the chooser runs";
  DestroyWindow(owner);
}

LONG g_styleWhileShown = 0;

LRESULT StyleNotingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFirst) g_styleWhileShown = GetWindowLongA(window, GWL_EXSTYLE);
  return message == kFirst ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

// A topmost owner would cover the chooser, another program's window: it is not topmost while the
// chooser shows, and is again afterwards.
TEST(GetOpenFileName, ATopmostOwnerStepsDownWhileTheChooserShows) {
  FakeChooser chooser;
  chooser.Is("sleep 0.2; echo /x.bms");
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = StyleNotingProc;
  windowClass.lpszClassName = "Velmora_TopmostOwner";
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
  HWND owner = CreateWindowExA(WS_EX_TOPMOST, "Velmora_TopmostOwner", "owner", WS_OVERLAPPED, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  g_styleWhileShown = -1;
  ASSERT_TRUE(PostMessageA(owner, kFirst, 0, 0));
  std::vector<char> buffer(260);
  OPENFILENAMEA dialog = Dialog(buffer);
  dialog.hwndOwner = owner;
  EXPECT_EQ(GetOpenFileNameA(&dialog), TRUE);
  ASSERT_NE(g_styleWhileShown, -1) << "the posted message was dispatched while the chooser showed";
  EXPECT_EQ(g_styleWhileShown & WS_EX_TOPMOST, 0) << "topmost while the chooser shows";
  EXPECT_NE(GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "topmost again afterwards";
  DestroyWindow(owner);
}

LRESULT QuittingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFirst) PostQuitMessage(6);
  return message == kFirst ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

// A quit request made while the chooser shows (the program is ending) closes the dialog: the
// chooser, which would answer only after a long wait, is ended, the call gives FALSE as a cancel
// does, and the request stays for the caller's own loop.
TEST(GetOpenFileName, AQuitRequestWhileTheChooserShowsEndsIt) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = QuittingProc;
  windowClass.lpszClassName = "Velmora_QuittingOwner";
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
  HWND owner = CreateWindowExA(0, "Velmora_QuittingOwner", "owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  FakeChooser chooser;
  chooser.Is("echo /late.bms; exec sleep 20");
  std::vector<char> buffer(260);
  OPENFILENAMEA dialog = Dialog(buffer);
  dialog.hwndOwner = owner;
  ASSERT_TRUE(PostMessageA(owner, kFirst, 0, 0));
  EXPECT_EQ(GetOpenFileNameA(&dialog), FALSE);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::string(buffer.data()), kInitialName);
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 6u);
  DestroyWindow(owner);
}

}  // namespace
