// Windows of other processes: found and posted to from another process, bad datagrams dropped, sockets cleaned up.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "platform/user32/window_datagram_private.h"
#include "platform/user32/window_socket_name_private.h"
#include "tests/support/plain_window_class.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace {

// The names differ so that a search by class finds one side only: peers started with "post" look
// for kClassName in this process, while peers started with "serve" make their window under
// kPeerClassName.
constexpr char kClassName[] = "Velmora_RegistryTest";
constexpr char kPeerClassName[] = "Velmora_RegistryPeer";
// The datagram table below expects the text "uid 65534", so both have to change together.
constexpr uid_t kOtherUid = 65534;
// Upper bound for a wait on a peer or a message. The loops return as soon as something comes, so a
// long bound costs time only when a test fails.
constexpr std::chrono::seconds kPatience{10};

// A datagram carries its target window as a 64-bit integer, so the handle is turned into a number
// first.
std::uint64_t HandleValue(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// A child process running registry_peer with pipes to its standard input and output. It dies
// with the test process, and is killed (if still running) and reaped when the object goes.
class Peer {
 public:
  // The arguments come by value because argv points into these strings, which have to live and
  // stay writable until execv.
  explicit Peer(std::vector<std::string> arguments) {
    int input[2], output[2];
    // Without close-on-exec the child would keep the writing end of its own input, as would peers
    // started later, and CloseInput would never give it an end of file.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The setting survives execv. It covers a test process that dies without running
      // destructors, for example by alarm.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The copies made by dup2 do not inherit close-on-exec, so standard input and output stay
      // open across execv while the four pipe ends close.
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      std::vector<char*> argv{const_cast<char*>(REGISTRY_PEER)};
      for (std::string& argument : arguments) argv.push_back(&argument[0]);
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit keeps the forked copy from running the test process's
      // exit handlers and flushing its buffered output; Wait then gives 127.
      _exit(127);
    }
    // The parent must drop the child's ends. If it kept the writing end of the output, ReadLine
    // would see no end of file after the child died and would sit through the whole time limit.
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }
  ~Peer() {
    CloseInput();
    if (output_ >= 0) close(output_);
    // The check is essential: after Wait or Kill the pid is -1, and kill with -1 signals every
    // process the user may signal.
    if (pid_ > 0) Kill();
  }
  // A copy would close the same descriptors and kill the same process a second time.
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  pid_t pid() const { return pid_; }

  // A line of its output, without the newline; empty when none came in time.
  std::string ReadLine() {
    std::string line;
    char byte;
    pollfd readable{output_, POLLIN, 0};
    // Reading single bytes takes nothing beyond the newline, so the next call starts at the next
    // line. The time limit holds for each byte, not for the line. At end of file poll reports the
    // pipe ready, read gives 0 and the loop ends.
    while (poll(&readable, 1, static_cast<int>(kPatience.count() * 1000)) == 1 && read(output_, &byte, 1) == 1) {
      if (byte == '\n') return line;
      line.push_back(byte);
    }
    // A line cut off before its newline is dropped, so half a window handle is not mistaken for a
    // whole one.
    return std::string();
  }

  void CloseInput() {
    if (input_ >= 0) close(input_);
    // Makes a second call harmless: the destructor calls this again after a test has already
    // closed the input.
    input_ = -1;
  }

  // Its exit status; -1 when it did not end in time (it is killed then) or was killed.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    // With WNOHANG the call gives 0 while the child runs, which lets the loop watch the deadline
    // between looks.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        Kill();
        return -1;
      }
      usleep(1000);
    }
    // The child is reaped and its number may be reused, so the destructor must not signal it any
    // more.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Call it only while pid_ is positive. SIGKILL cannot be caught, so the peer gets no chance to
  // remove its socket, which the stale socket test relies on. The blocking waitpid makes sure the
  // process has ended on return.
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

// The messages the peer posts (WM_USER + i for i below 1100) and WM_COPYDATA: a window takes
// only what it allowed from other processes.
void TakePeerMessages(HWND window) {
  for (UINT message = WM_USER; message < WM_USER + 1100; ++message) {
    ASSERT_TRUE(ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr));
  }
  ASSERT_TRUE(ChangeWindowMessageFilterEx(window, WM_COPYDATA, MSGFLT_ALLOW, nullptr));
}

HWND MakeWindow(const char* className) {
  RegisterPlainWindowClass(className);  // taken already when an earlier test of this process made it
  const HWND window =
      CreateWindowExA(0, className, "registry", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  if (window != nullptr) TakePeerMessages(window);
  return window;
}

std::vector<std::pair<HWND, std::string>> ListWindows() {
  std::vector<std::pair<HWND, std::string>> windows;
  // The callback is a plain function pointer, so the lambda captures nothing and gets the vector
  // through the LPARAM.
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        char className[256];
        const int length = GetClassNameA(window, className, sizeof className);
        // When no name could be had, the length 0 gives an empty string and the unset buffer is
        // not read.
        reinterpret_cast<std::vector<std::pair<HWND, std::string>>*>(context)->emplace_back(
            window, std::string(className, length > 0 ? length : 0));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// Each call runs a fresh enumeration, with its side effect of removing stale sockets; nothing is
// remembered between calls.
bool Listed(HWND window) {
  for (const auto& entry : ListWindows()) {
    if (entry.first == window) return true;
  }
  return false;
}

// The next message of the WM_USER range for `window`; WM_NULL when none came in time.
MSG NextUserMessage(HWND window) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  MSG message{};
  while (std::chrono::steady_clock::now() < deadline) {
    // The filter leaves messages outside the range in the queue, so creation or paint messages
    // cannot be taken for a post.
    if (PeekMessageA(&message, window, WM_USER, WM_USER + 0x7FFF, PM_REMOVE)) return message;
    usleep(500);
  }
  message.message = WM_NULL;
  return message;
}

// Each test has its own runtime directory and one window of this process in it.
class Registry : public testing::Test {
 protected:
  void SetUp() override {
    // base_ and runtime_ are constructed before SetUp runs, so the window's socket already goes
    // into the fresh directory.
    window_ = MakeWindow(kClassName);
    ASSERT_NE(window_, nullptr);
  }
  // Runs before the members are destroyed, so the socket is removed while its directory still
  // exists.
  void TearDown() override { DestroyWindow(window_); }

  std::string Directory() const { return (base_.path() / "velmora").string(); }

  // The socket files in the directory whose names start with the process id.
  std::vector<std::string> SocketsOf(pid_t pid) const {
    std::vector<std::string> paths;
    // The dot ends the number: without it a search for process 12 would also find the files of
    // process 123.
    const std::string prefix = std::to_string(pid) + ".";
    DIR* listing = opendir(Directory().c_str());
    // A directory that does not exist yet counts as one without sockets.
    if (listing == nullptr) return paths;
    while (const dirent* entry = readdir(listing)) {
      if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) paths.push_back(Directory() + "/" + entry->d_name);
    }
    closedir(listing);
    return paths;
  }

  // A socket connected to this process's window.
  int ConnectToWindow() const {
    const std::vector<std::string> paths = SocketsOf(getpid());
    // With exactly one socket there is no doubt which window it belongs to, so connect before the
    // test makes a second window.
    if (paths.size() != 1) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is never written, so the path stays terminated.
    std::strncpy(address.sun_path, paths[0].c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // Must stay before runtime_, whose initializer reads the path; members are built in this order
  // and destroyed in reverse.
  TempDir base_;
  ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", base_.path().string()};
  HWND window_ = nullptr;
};

TEST_F(Registry, AnotherProcessFindsTheWindowAndItsPostsArriveInOrder) {
  // More than the kernel queues on one socket, so that the sender has to wait for the reader.
  constexpr long kCount = 200;
  // The numbers are the first value and the count. Value i arrives as message WM_USER + i with
  // wParam i and lParam -i, so 0 and 200 give WM_USER to WM_USER + 199.
  Peer sender({"post", kClassName, "0", std::to_string(kCount)});
  for (long i = 0; i < kCount; ++i) {
    const MSG message = NextUserMessage(window_);
    // Stops at the first gap, since after one lost or swapped message every later comparison could
    // fail too.
    ASSERT_EQ(message.message, WM_USER + static_cast<UINT>(i)) << "message " << i << " of the sequence";
    EXPECT_EQ(message.hwnd, window_);
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(i));
    EXPECT_EQ(message.lParam, -i);
  }
  // Asked only after the loop: a sender that waits for room in the queue cannot end before this
  // side has read.
  EXPECT_EQ(sender.Wait(), 0) << "the sender found the window by class and posted every message";

  // GetMessageA waits for what another process has yet to post; the alarm ends a hung test.
  Peer late({"post", kClassName, "1000", "3"});
  alarm(static_cast<unsigned>(kPatience.count()));
  for (long i = 1000; i < 1003; ++i) {
    MSG message{};
    ASSERT_EQ(GetMessageA(&message, window_, WM_USER, WM_USER + 0x7FFF), TRUE);
    EXPECT_EQ(message.message, WM_USER + static_cast<UINT>(i));
  }
  // Cancels the pending alarm, which would otherwise end the process in the middle of a later
  // test.
  alarm(0);
  EXPECT_EQ(late.Wait(), 0);
}

// Global because a window procedure gets no test object; the test clears it before use.
std::vector<UINT> g_boxOwnerSaw;

// Logs the WM_USER range; the second such message closes the box that shows meanwhile.
LRESULT BoxOwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) g_boxOwnerSaw.push_back(message);
  // The message is logged first, then Enter is queued for the owner while the box is up. Enter
  // presses the box's only button, so MessageBoxA returns IDOK.
  if (message == WM_USER + 2) UserInjectInput(window, UserInput{UserInputKind::kKeyDown, VK_RETURN});
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Registry, PostsFromAnotherProcessAreDispatchedWhileAMessageBoxShows) {
  constexpr char kOwnerClass[] = "Velmora_RegistryBoxOwner";
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = BoxOwnerProcedure;
  windowClass.lpszClassName = kOwnerClass;
  RegisterClassExA(&windowClass);
  const HWND owner = CreateWindowExA(0, kOwnerClass, "owner", WS_POPUP | WS_VISIBLE, 10, 10, 460, 300, nullptr,
                                     nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  TakePeerMessages(owner);
  SetMessageBoxesDrawnHeadless(true);
  g_boxOwnerSaw.clear();
  Peer sender({"post", kOwnerClass, "1", "2"});
  alarm(static_cast<unsigned>(kPatience.count()));  // the box closes only when both have come
  EXPECT_EQ(MessageBoxA(owner, "text", "caption", MB_OK), IDOK);
  alarm(0);
  SetMessageBoxesDrawnHeadless(false);
  EXPECT_EQ(g_boxOwnerSaw, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(sender.Wait(), 0);
  DestroyWindow(owner);
}

std::vector<std::string> g_copyWindowSaw;

LRESULT CopyWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    g_copyWindowSaw.push_back("copy " + std::to_string(data->dwData) + " " +
                              std::string(static_cast<const char*>(data->lpData), data->cbData));
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// WM_COPYDATA from another process brings its bytes, in order with the posts around it, and
// reaches the procedure whatever the filter of the look that meets it.
TEST_F(Registry, CopyDataFromAnotherProcessReachesTheProcedureInOrder) {
  constexpr char kCopyClass[] = "Velmora_RegistryCopy";
  RegisterPlainWindowClass(kCopyClass, CopyWindowProcedure);
  const HWND window = CreateWindowExA(0, kCopyClass, "copy", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                      nullptr);
  ASSERT_NE(window, nullptr);
  TakePeerMessages(window);
  g_copyWindowSaw.clear();
  Peer sender({"copy", kCopyClass, "/home/me/song \\ one.bme"});
  EXPECT_EQ(sender.Wait(), 0) << "sent, and one byte over the limit refused";
  for (int i = 0; i < 2; ++i) {
    const MSG message = NextUserMessage(window);
    g_copyWindowSaw.push_back("user " + std::to_string(message.message - WM_USER));
  }
  EXPECT_EQ(g_copyWindowSaw, (std::vector<std::string>{"user 1", "copy 7 /home/me/song \\ one.bme", "user 2"}));
  DestroyWindow(window);
}

// Runs `send(fd)` on a socket connected to the window, in a child that has dropped to another
// uid after connecting (the directory would keep that uid from connecting at all).
void SendAsOtherUser(int fd, const WindowDatagram& datagram) {
  const pid_t child = fork();
  if (child == 0) {
    // Groups and gid go first: once the uid is dropped, the process may no longer change them.
    const bool dropped = setgroups(0, nullptr) == 0 && setresgid(kOtherUid, kOtherUid, kOtherUid) == 0 &&
                         setresuid(kOtherUid, kOtherUid, kOtherUid) == 0;
    // If the drop failed nothing is sent, so a datagram from the original uid cannot pass for a
    // foreign one.
    _exit(dropped && send(fd, &datagram, sizeof datagram, 0) == static_cast<ssize_t>(sizeof datagram) ? 0 : 1);
  }
  int status = 0;
  // Once the child has ended its datagram is already queued, so the caller's next PeekMessageA
  // meets it.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not send as uid " << kOtherUid;
}

TEST_F(Registry, WhatIsNotAMessageForTheWindowIsDroppedWithOneLineEach) {
  const int fd = ConnectToWindow();
  ASSERT_GE(fd, 0);
  const WindowDatagram good{HandleValue(window_), WM_USER + 1, 0, 7, 8};
  WindowDatagram stranger = good;
  stranger.target = HandleValue(window_) + (1u << 4);
  const std::string longer(sizeof good + 1, 'x');
  const WindowDatagram copy{HandleValue(window_), WM_COPYDATA, 0, 0, 0};
  const std::string copyTooLong =
      std::string(reinterpret_cast<const char*>(&copy), sizeof copy) + std::string(kCopyDataMaxBytes + 1, 'x');
  const struct {
    const char* name;
    bool otherUser;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"from another uid", true, std::string(reinterpret_cast<const char*>(&good), sizeof good), "uid 65534"},
      {"too short", false, std::string(reinterpret_cast<const char*>(&good), sizeof good - 1), "31 bytes"},
      {"too long", false, longer, "33 bytes"},
      {"empty", false, std::string(), "0 bytes"},
      {"copied bytes beyond the limit", false, copyTooLong, "4129 bytes"},
      {"for a window it does not have", false, std::string(reinterpret_cast<const char*>(&stranger), sizeof stranger),
       "not here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherUser && geteuid() != 0) {
      std::printf("skipped \"%s\": sending as another uid needs root\n", c.name);
      continue;
    }
    if (c.otherUser) SendAsOtherUser(fd, good);
    else ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), 0), static_cast<ssize_t>(c.bytes.size()));
    testing::internal::CaptureStderr();
    MSG message{};
    EXPECT_FALSE(PeekMessageA(&message, window_, WM_USER, WM_USER + 0x7FFF, PM_REMOVE)) << "dropped, not posted";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  }
  ASSERT_EQ(send(fd, &good, sizeof good, 0), static_cast<ssize_t>(sizeof good));
  EXPECT_EQ(NextUserMessage(window_).message, good.message) << "a good datagram still comes after the dropped ones";
  close(fd);
}

// What another process may not send: system messages (a close, a destroy, a key, a system
// command, a pointer that the procedure would follow) whatever their sender, anything not
// allowed, and after a reset nothing at all. Each is dropped where it arrives.
TEST_F(Registry, OnlyWhatTheWindowAllowsComesFromAnotherProcess) {
  const int fd = ConnectToWindow();
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(ChangeWindowMessageFilterEx(window_, WM_WINDOWPOSCHANGING, MSGFLT_ALLOW, nullptr))
      << "a message whose lParam is a pointer cannot be allowed";
  const UINT refused[] = {WM_CLOSE, WM_DESTROY, WM_KEYDOWN, WM_SYSCOMMAND, WM_WINDOWPOSCHANGING, WM_USER + 2000};
  for (const UINT message : refused) {
    const WindowDatagram datagram{HandleValue(window_), message, 0, SC_CLOSE, 0x1234};
    ASSERT_EQ(send(fd, &datagram, sizeof datagram, 0), static_cast<ssize_t>(sizeof datagram));
  }
  ASSERT_TRUE(ChangeWindowMessageFilterEx(window_, 0, MSGFLT_RESET, nullptr));
  const WindowDatagram once{HandleValue(window_), WM_USER + 1, 0, 1, 1};
  ASSERT_EQ(send(fd, &once, sizeof once, 0), static_cast<ssize_t>(sizeof once));
  testing::internal::CaptureStderr();
  MSG message{};
  const bool any = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) == TRUE;
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(any) << "message 0x" << std::hex << message.message << " arrived";
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 7) << said;
  EXPECT_NE(said.find("0x0010 from another process"), std::string::npos) << said;
  close(fd);
}

// A flood of posts queues one of each message, with the newest parameters; its drop lines
// are a few a second; and a quit request takes no more in, so that it comes.
TEST_F(Registry, AFloodFromAnotherProcessQueuesOneOfEachAndCannotHoldAQuitBack) {
  const int fd = ConnectToWindow();
  ASSERT_GE(fd, 0);
  int sent = 0;
  WPARAM newest[2] = {};
  for (int i = 0; i < 60; ++i) {
    const WindowDatagram seek{HandleValue(window_), WM_USER + 5 + static_cast<UINT>(i % 2), 0,
                              static_cast<std::uint64_t>(i), 0};
    const WindowDatagram refused{HandleValue(window_), WM_CLOSE, 0, 0, 0};
    if (send(fd, &seek, sizeof seek, MSG_DONTWAIT) == static_cast<ssize_t>(sizeof seek)) {
      ++sent;
      newest[i % 2] = static_cast<WPARAM>(i);
    }
    send(fd, &refused, sizeof refused, MSG_DONTWAIT);
  }
  ASSERT_GT(sent, 4) << "the kernel queued a few at least";
  testing::internal::CaptureStderr();
  std::vector<std::pair<UINT, WPARAM>> taken;
  MSG message{};
  while (PeekMessageA(&message, window_, 0, 0, PM_REMOVE)) taken.emplace_back(message.message, message.wParam);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(taken.size(), 2u) << "one of each of the two messages";
  EXPECT_EQ(taken[0].first, WM_USER + 5);
  EXPECT_EQ(taken[1].first, WM_USER + 6);
  EXPECT_EQ(taken[0].second, newest[0]) << "each with the newest parameters";
  EXPECT_EQ(taken[1].second, newest[1]);
  EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 10) << said;

  PostQuitMessage(3);
  const WindowDatagram late{HandleValue(window_), WM_USER + 7, 0, 0, 0};
  ASSERT_EQ(send(fd, &late, sizeof late, 0), static_cast<ssize_t>(sizeof late));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT)) << "the post after the request waits";
  EXPECT_EQ(NextUserMessage(window_).message, WM_USER + 7) << "and comes once the quit is taken";
  close(fd);
}

TEST_F(Registry, StaleSocketsAreRemovedByTheNextEnumeration) {
  Peer crashed({"serve", kPeerClassName});
  Peer living({"serve", kPeerClassName});
  // The peer prints its handle in hexadecimal once the window exists, so reading the line also
  // waits for the window.
  const HWND crashedWindow = reinterpret_cast<HWND>(std::strtoull(crashed.ReadLine().c_str(), nullptr, 16));
  const HWND livingWindow = reinterpret_cast<HWND>(std::strtoull(living.ReadLine().c_str(), nullptr, 16));
  ASSERT_TRUE(Listed(crashedWindow) && Listed(livingWindow));
  ASSERT_EQ(SocketsOf(crashed.pid()).size(), 1u);

  // A socket of the living process that nobody listens on, as a crash between bind and exit
  // of an earlier process with the same id would leave it.
  const std::uint64_t deafHandle = (static_cast<std::uint64_t>(living.pid()) << 32) | (0xFFFu << 4);
  const std::string deaf = Directory() + "/" + FormatWindowSocketName({living.pid(), deafHandle, kPeerClassName});
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, deaf.c_str(), sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Closing a bound Unix socket leaves its file in place, so the name remains while connecting to
  // it is refused.
  close(fd);
  crashed.Kill();

  // This call is the enumeration that cleans up, so the directory is looked at only afterwards.
  EXPECT_FALSE(Listed(crashedWindow)) << "the killed process's window is gone";
  EXPECT_TRUE(Listed(livingWindow));
  EXPECT_TRUE(SocketsOf(crashed.pid()).empty()) << "the killed process's socket is removed";
  // Before the enumeration this process id had two files, the live socket and the deaf one.
  EXPECT_EQ(SocketsOf(living.pid()).size(), 1u) << "the socket nobody listens on is removed, the live one kept";
}

TEST_F(Registry, SocketsGoWithTheirWindowAndWithTheirProcessAtExit) {
  ASSERT_EQ(SocketsOf(getpid()).size(), 1u);
  const HWND second = MakeWindow(kClassName);
  EXPECT_EQ(SocketsOf(getpid()).size(), 2u);
  DestroyWindow(second);
  EXPECT_EQ(SocketsOf(getpid()).size(), 1u) << "DestroyWindow removes the window's socket";

  Peer peer({"serve", kPeerClassName});
  ASSERT_FALSE(peer.ReadLine().empty());
  ASSERT_EQ(SocketsOf(peer.pid()).size(), 1u);
  // Kept because Wait sets the stored pid to -1, and a search for that number would find nothing
  // whatever happened.
  const pid_t pid = peer.pid();
  // End of file on its input is the peer's signal to end normally.
  peer.CloseInput();
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_TRUE(SocketsOf(pid).empty()) << "a process that ends normally takes its sockets with it";
}

TEST_F(Registry, PostsThatCannotReachTheWindowFail) {
  Peer peer({"serve", kPeerClassName});
  const HWND window = reinterpret_cast<HWND>(std::strtoull(peer.ReadLine().c_str(), nullptr, 16));
  // The handle has the same value in both processes: what the peer printed is what the search
  // finds here.
  ASSERT_EQ(FindWindowA(kPeerClassName, nullptr), window);
  char className[64];
  EXPECT_GT(GetClassNameA(window, className, sizeof className), 0);
  EXPECT_STREQ(className, kPeerClassName);

  for (const UINT message : {WM_CREATE, WM_WINDOWPOSCHANGING, UINT{0x000C} /* WM_SETTEXT */}) {
    // An address from this process means nothing in the peer, so such messages are refused even
    // though the peer is alive.
    EXPECT_FALSE(PostMessageA(window, message, 0, 0)) << "message 0x" << std::hex << message << " carries a pointer";
  }
  // The peer never looks at its queue: its socket fills, and then a post fails instead of waiting.
  int posted = 0;
  while (posted < 10000 && PostMessageA(window, WM_USER, 0, 0)) ++posted;
  // The loop ends at the first failed post; its bound only keeps the test finite if posts never
  // fail.
  EXPECT_LT(posted, 10000) << "a receiver that does not read makes posts fail";

  peer.Kill();
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0)) << "the window's process is gone";
  EXPECT_EQ(GetClassNameA(window, className, sizeof className), 0);
  EXPECT_EQ(FindWindowA(kPeerClassName, nullptr), nullptr);
}

TEST_F(Registry, AClassNameTooLongForASocketKeepsTheWindowPrivate) {
  // A Linux socket path has room for 108 bytes, and the class name is part of the file name, so
  // 120 letters cannot fit in any directory.
  const std::string longName(120, 'L');
  testing::internal::CaptureStderr();
  const HWND window = MakeWindow(longName.c_str());
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_NE(window, nullptr) << "the window is made all the same";
  EXPECT_EQ(SocketsOf(getpid()).size(), 1u) << "only the fixture's window has a socket";
  EXPECT_NE(said.find("too long"), std::string::npos) << said;
  DestroyWindow(window);
}

TEST_F(Registry, WindowsMadeWhileSharingIsOffStayPrivate) {
  UserShareWindowsWithOtherProcesses(false);
  const HWND hidden = MakeWindow("Velmora_RegistryHidden");
  // Switched on again before the first assertion, because a failing ASSERT leaves the test at once
  // and would keep sharing off for later tests.
  UserShareWindowsWithOtherProcesses(true);
  ASSERT_NE(hidden, nullptr) << "the window is made all the same";
  EXPECT_EQ(SocketsOf(getpid()).size(), 1u) << "no socket, so other processes cannot find it";
  const HWND shown = MakeWindow("Velmora_RegistryShown");
  // The two are the fixture's window and this one: switching sharing on does not give the hidden
  // window a socket afterwards.
  EXPECT_EQ(SocketsOf(getpid()).size(), 2u) << "sharing on again lists new windows";
  DestroyWindow(shown);
  DestroyWindow(hidden);
}

}  // namespace
