// Window classes, procedures and the message queue: what reaches a procedure, in which order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/kernel32/clock.h"
#include "platform/user32/message_queue_private.h"
#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "platform/winmm/winmm.h"
#include "tests/user32/logged_window.h"

namespace {

using Messages = LoggedWindows;

// The fixture registered "Logged_Test" before this test ran, so "logged_test", differing only in
// case, must be turned down with 0 although the rest of the record is valid.
TEST_F(Messages, ClassesAreRegisteredOncePerNameAndCompleteOnly) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "logged_test";
  EXPECT_EQ(RegisterClassExA(&windowClass), 0) << "class names compare without regard to case, as in Win32";
  // Each row spoils one field and keeps the other two valid. "Size" and "NoProcedure" are new
  // names, so those refusals cannot come from a duplicate.
  const struct {
    const char* name;
    UINT size;
    WNDPROC procedure;
    const char* className;
  } incomplete[] = {
      {"wrong size", sizeof windowClass - 1, DefWindowProcA, "Size"},
      {"no procedure", sizeof windowClass, nullptr, "NoProcedure"},
      {"no name", sizeof windowClass, DefWindowProcA, nullptr},
      {"empty name", sizeof windowClass, DefWindowProcA, ""},
  };
  for (const auto& c : incomplete) {
    windowClass.cbSize = c.size;
    windowClass.lpfnWndProc = c.procedure;
    windowClass.lpszClassName = c.className;
    EXPECT_EQ(RegisterClassExA(&windowClass), 0) << c.name;
  }
  EXPECT_EQ(RegisterClassExA(nullptr), 0);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

TEST_F(Messages, CreateSendsWmCreateWithTheWindowUsableAndDestroySendsWmDestroy) {
  const HWND w = Make("Velmora 0.04");
  ASSERT_NE(w, nullptr);
  // The procedure runs inside CreateWindowExA, so the log is filled although no message loop has
  // run. The exact comparison also fails if creation sends any further message.
  ASSERT_EQ(MessagesSeen(), std::vector<UINT>{WM_CREATE});
  EXPECT_EQ(g_seen[0].window, w);
  EXPECT_EQ(g_createdClass, kLoggedClass);
  EXPECT_EQ(g_createdWidth, 460);

  char title[64];
  EXPECT_EQ(GetWindowTextA(w, title, sizeof title), 12);
  EXPECT_STREQ(title, "Velmora 0.04");
  char className[64];
  // sizeof counts the terminating zero and the returned length does not: 12 - 1 = 11 for
  // "Logged_Test".
  EXPECT_EQ(GetClassNameA(w, className, sizeof className), static_cast<int>(sizeof kLoggedClass - 1));
  EXPECT_STREQ(className, kLoggedClass);

  g_seen.clear();
  // The handle stays in made, so TearDown destroys it a second time; that is harmless to other
  // windows as long as handles are not reused.
  EXPECT_TRUE(DestroyWindow(w));
  ASSERT_EQ(MessagesSeen(), std::vector<UINT>{WM_DESTROY});
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(GetClassNameA(w, className, sizeof className), 0);
}

// Leaves WM_CREATE out of the log, unlike LoggingProcedure, so a test using this class finds only
// WM_DESTROY in g_seen.
LRESULT ProbeCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    // The window exists during WM_CREATE: its system menu and geometry can be used.
    RECT client{};
    const bool usable = GetSystemMenu(window, FALSE) != nullptr && GetClientRect(window, &client) && IsWindow(window);
    return usable ? g_createResult : -2;
  }
  if (message == WM_DESTROY) g_seen.push_back(Seen{window, message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Messages, AWmCreateOfMinusOneDestroysTheWindow) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ProbeCreate;
  windowClass.lpszClassName = "Messages_Probe";
  RegisterClassExA(&windowClass);
  g_createResult = 0;
  const HWND kept =
      CreateWindowExA(0, "Messages_Probe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(kept, nullptr) << "the system menu and geometry are there during WM_CREATE";
  // This window was not made through Make, so it has to be added by hand for TearDown to destroy
  // it.
  made.push_back(kept);
  g_createResult = -1;
  EXPECT_EQ(CreateWindowExA(0, "Messages_Probe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  // The first window is still alive here, so the single WM_DESTROY can only belong to the second
  // one.
  EXPECT_EQ(MessagesSeen(), std::vector<UINT>{WM_DESTROY}) << "the refused window is destroyed";
}

TEST_F(Messages, HandlesCarryTheProcessIdAndNeverRepeat) {
  const HWND first = Make();
  const HWND second = Make();
  const auto a = reinterpret_cast<std::uintptr_t>(first);
  const auto b = reinterpret_cast<std::uintptr_t>(second);
  // The upper 32 bits hold the process id, the low four bits are zero and the serial starts at bit
  // 4. Process 0x1234 with serial 5 would give 0x0000123400000050, and the next serial adds 16.
  EXPECT_EQ(a >> 32, static_cast<std::uintptr_t>(getpid()));
  EXPECT_EQ(a & 0xF, 0u);
  EXPECT_EQ(b - a, 16u) << "serials count up by one";
  DestroyWindow(first);
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(Make()), b) << "a destroyed window's handle is not given again";
}

TEST_F(Messages, PostedMessagesComeInOrderAndQuitComesAfterThem) {
  const HWND w = Make();
  // Drops the WM_CREATE logged by Make, so that the log can be compared with the retrieved
  // messages at the end.
  g_seen.clear();
  for (UINT i = 0; i < 5; ++i) ASSERT_TRUE(PostMessageA(w, WM_USER + i, i, 0));
  PostQuitMessage(3);
  ASSERT_TRUE(PostMessageA(w, WM_USER + 9, 0, 0)) << "posted after the quit request, still before WM_QUIT";

  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER) << "PM_NOREMOVE leaves the message in the queue";

  std::vector<UINT> got;
  BOOL result;
  // GetMessageA has three outcomes: positive for a message, 0 for WM_QUIT and -1 for an error.
  // Testing for > 0 ends the loop on both of the last two, and result is kept to tell them apart.
  while ((result = GetMessageA(&m, nullptr, 0, 0)) > 0) {
    got.push_back(m.message);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(result, FALSE);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4, WM_USER + 9}));
  EXPECT_EQ(MessagesSeen(), got) << "each was dispatched to the procedure";
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT is delivered once";
  // The queue is empty by now, so a null MSG has to be rejected at once; waiting for a message
  // first would hang the test.
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

// Source callback: turns each waiting byte into a thread message, so byte 3 becomes WM_USER + 3.
// The loop ends when read returns something other than 1, which on an empty pipe needs O_NONBLOCK;
// a blocking descriptor would stall here.
void PostFromPipe(void* context) {
  const int fd = *static_cast<int*>(context);
  char byte;
  while (read(fd, &byte, 1) == 1) QueuePost(nullptr, WM_USER + byte, 0, 0);
}

// On the virtual clock: a message queued, or one that another source brings, ends the wait
// where it stands; without one the wait lasts its time, as a sleep would.
TEST_F(Messages, MsgWaitEndsWhenAMessageIsThereAndOtherwiseAfterItsTime) {
  PlatformClockUseVirtual(5000);
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  // The callback gets a pointer into fds, so the array must outlive the registration.
  QueueAddSource(fds[0], PostFromPipe, &fds[0]);
  const struct {
    const char* name;
    void (*bring)(int writeFd);
    DWORD result;
    DWORD waited;
    UINT message;
  } cases[] = {
      {"nothing comes", [](int) {}, WAIT_TIMEOUT, 12, 0},
      {"a posted message", [](int) { PostMessageA(nullptr, WM_USER + 7, 0, 0); }, WAIT_OBJECT_0, 0, WM_USER + 7},
      {"a source readable", [](int fd) { ASSERT_EQ(write(fd, "\x03", 1), 1); }, WAIT_OBJECT_0, 0, WM_USER + 3},
      {"the quit request", [](int) { PostQuitMessage(4); }, WAIT_OBJECT_0, 0, WM_QUIT},
  };
  // The rows share one queue. The peek at the end of each pass removes what the row brought, so
  // the next wait starts with nothing pending.
  for (const auto& c : cases) {
    c.bring(fds[1]);
    const DWORD start = timeGetTime();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 12, QS_ALLINPUT), c.result) << c.name;
    // Virtual time makes exact equality possible: 12 when the wait runs out, 0 when something is
    // already there.
    EXPECT_EQ(timeGetTime() - start, c.waited) << c.name;
    MSG m{};
    EXPECT_EQ(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) ? m.message : 0, c.message) << c.name << ": left queued";
  }
  EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 12, QS_ALLINPUT), WAIT_FAILED) << "handles are not waited on";
  // Unregistered before the descriptor is closed, so the queue never watches a closed or reused
  // number.
  QueueRemoveSource(fds[0]);
  close(fds[0]);
  close(fds[1]);
  PlatformClockUseReal();
}

TEST_F(Messages, PeekFiltersByWindowAndRange) {
  const HWND a = Make();
  const HWND b = Make();
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(nullptr, WM_USER + 3, 0, 0);
  MSG m{};
  // Takes the middle one of three queued messages; the older one for a is passed over and stays
  // queued.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  // Equal bounds select a single message number, and the null window filter also lets thread
  // messages through.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr) << "a thread message";
  EXPECT_FALSE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
}

TEST_F(Messages, PostingToAWindowThatIsNotHereFails) {
  const HWND w = Make();
  DestroyWindow(w);
  EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0)) << "a destroyed window";
  // Has the form of a valid handle with serial 1, but the next process id in its upper half, so
  // only the owner is wrong.
  const auto otherProcess = reinterpret_cast<HWND>((static_cast<std::uintptr_t>(getpid()) + 1) << 32 | 0x10);
  EXPECT_FALSE(PostMessageA(otherProcess, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageA(otherProcess, WM_USER, 0, 0), 0);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, SendMessageAndSetWindowPosReachTheProcedureAtOnce) {
  const HWND w = Make();
  g_seen.clear();
  EXPECT_EQ(SendMessageA(w, WM_USER + 7, 1, 2), 0);
  ASSERT_EQ(MessagesSeen(), std::vector<UINT>{WM_USER + 7});

  g_seen.clear();
  ASSERT_TRUE(SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE));
  ASSERT_EQ(MessagesSeen(), std::vector<UINT>{WM_WINDOWPOSCHANGING});
  EXPECT_EQ(g_lastPlacementFlags, SWP_NOSIZE | SWP_NOMOVE) << "the z-order-only change the screen makes";

  g_seen.clear();
  ASSERT_TRUE(SetWindowPos(w, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  ASSERT_EQ(MessagesSeen(), std::vector<UINT>{WM_WINDOWPOSCHANGING});
  // LoggingProcedure overwrites wParam with the window's current left edge: still the 10 given by
  // Make, while the target is 50.
  EXPECT_EQ(g_seen[0].wParam, 10u) << "the procedure hears of the move before the window moves";
  RECT frame{};
  GetWindowRect(w, &frame);
  EXPECT_EQ(frame.left, 50);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "nothing was posted";
}

TEST_F(Messages, TheCloseCommandClosesAndDestroysTheWindow) {
  const HWND w = Make();
  g_seen.clear();
  SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  // One send produces all three: DefWindowProcA answers SC_CLOSE with WM_CLOSE, and WM_CLOSE by
  // destroying the window, each passing through the logging procedure.
  EXPECT_EQ(MessagesSeen(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Messages, TheMinimizeCommandMinimisesOnce) {
  const HWND w = Make();
  g_seen.clear();
  SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  // The second command is logged but brings no WM_SIZE, because the window is already minimised.
  ASSERT_EQ(MessagesSeen(), (std::vector<UINT>{WM_SYSCOMMAND, WM_SIZE, WM_SYSCOMMAND}));
  EXPECT_EQ(g_seen[1].wParam, SIZE_MINIMIZED);
  g_seen.clear();
  SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_EQ(MessagesSeen(), (std::vector<UINT>{WM_SYSCOMMAND, WM_SIZE}));
  EXPECT_EQ(g_seen[1].wParam, SIZE_RESTORED);
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(Messages, WindowsAreEnumeratedAndFoundByClassAndTitle) {
  const HWND a = Make("first");
  const HWND b = Make("second");
  std::vector<HWND> listed;
  // The callback captures nothing, as a plain function pointer requires, so the vector travels
  // through the LPARAM.
  EXPECT_TRUE(EnumWindows(
      [](HWND window, LPARAM context) {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&listed)));
  EXPECT_EQ(listed, (std::vector<HWND>{a, b})) << "oldest first";
  EXPECT_FALSE(EnumWindows([](HWND, LPARAM) { return FALSE; }, 0)) << "the callback stopped it";
  // Both windows have this class and a null title matches any, so the older one is returned.
  EXPECT_EQ(FindWindowA(kLoggedClass, nullptr), a);
  EXPECT_EQ(FindWindowA(kLoggedClass, "second"), b);
  EXPECT_EQ(FindWindowA("Nothing", nullptr), nullptr);
}

TEST_F(Messages, TitlesKeepTheirBytesAndCopyOutCut) {
  const HWND w = Make();
  const char cp932[] = "\x83\x65\x83\x58\x83\x67";  // "テスト" in CP932
  ASSERT_TRUE(SetWindowTextA(w, cp932));
  char text[16];
  // Lengths are bytes, not characters: three characters of two bytes each give 6.
  EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 6);
  EXPECT_STREQ(text, cp932);
  // Room for 3 leaves two bytes beside the terminator, here exactly the first character.
  EXPECT_EQ(GetWindowTextA(w, text, 3), 2) << "at most size - 1 bytes";
  EXPECT_EQ(std::string(text), "\x83\x65");
  EXPECT_EQ(GetWindowTextA(w, text, 0), 0);
  // The upper half of 0x40 is zero, which is not this process's id, so it names no window here.
  EXPECT_FALSE(SetWindowTextA(reinterpret_cast<HWND>(0x40), "x"));
}

}  // namespace
