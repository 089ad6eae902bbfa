// Message boxes drawn by the layer: they run the modal loop, dispatch what is posted meanwhile,
// keep the owner's input to themselves, and close on Enter, Escape or the OK button.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/user32/message_queue_private.h"
#include "platform/user32/popup_drawing_private.h"
#include "platform/user32/user32_control.h"
#include "tests/support/plain_window_class.h"
#include "tests/user32/logged_window.h"

namespace {

// Fills the queue before each MessageBoxA call, because the call keeps the test's only thread in
// its own loop until a closing input turns up. Afterwards the tests compare the return value, what
// the window procedure logged in g_seen and what is still queued. SetUp switches on drawn boxes
// for the headless run and TearDown switches them off, so the setting does not reach later tests.
class DrawnBoxes : public LoggedWindows {
 protected:
  void SetUp() override {
    LoggedWindows::SetUp();
    SetMessageBoxesDrawnHeadless(true);
  }
  void TearDown() override {
    SetMessageBoxesDrawnHeadless(false);
    LoggedWindows::TearDown();
  }
  HWND MakeShown() { return Make("owner", WS_POPUP | WS_VISIBLE); }
};

UserInput Key(WPARAM key) {
  UserInput input{UserInputKind::kKeyDown};
  input.key = key;
  return input;
}

UserInput LeftUp(int x, int y) {
  UserInput input{UserInputKind::kButtonUp};
  input.x = x;
  input.y = y;
  return input;
}

// The OK button's middle in the client area of an owner 460 × 300 (the box is centred on it).
POINT OkButtonOnOwner() {
  const PopupPicture box = DrawMessageBoxPicture("VersionInfo", "Velmora", MB_OK);
  const RECT ok = MessageBoxOkButton("VersionInfo", "Velmora", MB_OK);
  // Half the leftover space is the box's offset in the owner, and the button's middle is added to
  // it. With a box 200 wide and OK from 60 to 135, x is 130 + 97 = 227.
  return POINT{(460 - box.width) / 2 + (ok.left + ok.right) / 2, (300 - box.height) / 2 + (ok.top + ok.bottom) / 2};
}

TEST_F(DrawnBoxes, PostedMessagesAreDispatchedWhileTheBoxShows) {
  const POINT ok = OkButtonOnOwner();
  const struct {
    const char* name;
    UserInput closing;
  } cases[] = {{"Enter", Key(VK_RETURN)}, {"Escape", Key(VK_ESCAPE)}, {"a click on OK", LeftUp(ok.x, ok.y)}};
  for (const auto& c : cases) {
    const HWND owner = MakeShown();
    // Creating the owner logged WM_CREATE; from here on the log holds only what arrives during the
    // box.
    g_seen.clear();
    PostMessageA(owner, WM_USER + 5, 0, 0);
    UserInjectInput(owner, Key('A'));  // the box's, not the owner's
    UserInjectInput(owner, LeftUp(0, 0));  // beside the button: the box stays
    UserInjectInput(owner, c.closing);
    PostMessageA(owner, WM_USER + 6, 0, 0);  // after the closing input: left for the caller
    EXPECT_EQ(MessageBoxA(owner, "Velmora", "VersionInfo", MB_OK | MB_ICONINFORMATION), IDOK) << c.name;
    // The exact list also shows that the 'A' key, the clicks and the closing key never reached the
    // owner's procedure.
    EXPECT_EQ(MessagesSeen(), std::vector<UINT>{WM_USER + 5}) << c.name;
    MSG m{};
    // Taking the message out matters for the next pass too, whose box would otherwise dispatch it
    // and log it.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << c.name;
    EXPECT_EQ(m.message, WM_USER + 6) << c.name;
  }
}

struct Pipe {
  int fds[2];
  HWND target;
};

void DrainPipe(void* context) {
  auto* pipe = static_cast<Pipe*>(context);
  char byte;
  // Reads until the pipe is empty. The write end stays open, so this ends only because the pipe is
  // non-blocking and read then returns -1.
  while (read(pipe->fds[0], &byte, 1) == 1) {
    QueuePost(pipe->target, WM_USER + byte, 0, 0);
    // Enter is queued behind WM_USER + 2, so both messages are dispatched before the box closes.
    if (byte == 2) QueuePostInput(pipe->target, WM_KEYDOWN, VK_RETURN, 1);
  }
}

TEST_F(DrawnBoxes, MessagesFromAQueueSourceArriveWhileTheBoxShows) {
  const HWND owner = MakeShown();
  Pipe source{{-1, -1}, owner};
  ASSERT_EQ(pipe2(source.fds, O_NONBLOCK), 0);
  QueueAddSource(source.fds[0], DrainPipe, &source);
  const char bytes[] = {1, 2};
  ASSERT_EQ(write(source.fds[1], bytes, 2), 2);
  g_seen.clear();
  EXPECT_EQ(MessageBoxA(owner, "text", "caption", MB_OK), IDOK);
  // The queue was given this descriptor and the address of a local, so the source goes before
  // either does.
  QueueRemoveSource(source.fds[0]);
  close(source.fds[0]);
  close(source.fds[1]);
  EXPECT_EQ(MessagesSeen(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

HWND g_boxWindowSeen = nullptr;

LRESULT LookForTheBox(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs inside the box's own dispatching, the one moment at which the test can look while
  // MessageBoxA has not returned.
  if (message == WM_USER) g_boxWindowSeen = FindWindowA("#32770", nullptr);
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(DrawnBoxes, ABoxWithoutOwnerHasAWindowOfItsOwn) {
  RegisterPlainWindowClass("DrawnBoxes_Look", LookForTheBox);
  const HWND other = CreateWindowExA(0, "DrawnBoxes_Look", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                     nullptr);
  made.push_back(other);
  g_boxWindowSeen = nullptr;
  PostQuitMessage(4);
  PostMessageA(other, WM_USER, 0, 0);
  UserInjectInput(other, Key(VK_RETURN));  // while the box shows, every key is the box's
  EXPECT_EQ(MessageBoxA(nullptr, "DirectSoundInitError", "Error!", MB_OK | MB_ICONEXCLAMATION), IDOK);
  EXPECT_NE(g_boxWindowSeen, nullptr) << "the box had a window while it showed";
  EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr) << "and took it away when it closed";
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT) << "a quit request made before the box is kept for the caller's loop";
  EXPECT_EQ(m.wParam, 4u);
}

}  // namespace
