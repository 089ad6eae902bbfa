// The hand-over between real velmora processes, each test with its own runtime directory: a
// second start quits the one running copy; -D locks it against later commands; with two copies
// running a third start changes nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/user32/user32.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kStartMs = 10000;

int CopiesRunning() {
  int count = 0;
  EnumWindows(
      [](HWND window, LPARAM context) {
        char name[64] = "";
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) == "Velmora_QX") ++*reinterpret_cast<int*>(context);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

bool WaitForCopies(int wanted) {
  for (int waited = 0; waited < kStartMs; waited += 20) {
    if (CopiesRunning() == wanted) return true;
    usleep(20000);
  }
  return false;
}

bool StillRunning(ProgramRunner& runner, pid_t child) {
  usleep(500000);  // time for a posted command to arrive and act
  return runner.Running(child);
}

TEST(HandOverTest, BetweenProcesses) {
  ProgramRunner runner;
  setenv("XDG_RUNTIME_DIR", runner.folder().c_str(), 1);  // this process lists the copies there
  TempDir dir;
  const std::string chart = dir.Write("song.bme", "#TITLE Song\n#00011:01\n#00211:01\n").string();

  // One copy: a second start's -Q ends it.
  const pid_t first = runner.Start({chart});
  ASSERT_TRUE(WaitForCopies(1));
  EXPECT_EQ(runner.Run({"-Q"}).status, 1);
  EXPECT_EQ(runner.Wait(first, kStartMs).status, 0) << "the quit command ends the copy normally";
  ASSERT_TRUE(WaitForCopies(0));

  // -D locks the running copy: a later -Q is ignored.
  const pid_t locked = runner.Start({chart});
  ASSERT_TRUE(WaitForCopies(1));
  EXPECT_EQ(runner.Run({"-D", "-Q"}).status, 1) << "-Q with -D is not forwarded but still ends this start";
  EXPECT_EQ(runner.Run({"-Q"}).status, 1);
  EXPECT_TRUE(StillRunning(runner, locked));

  // Two copies: a third start posts nothing and ends with 1.
  const pid_t second = runner.Start({"-D", chart});
  ASSERT_TRUE(WaitForCopies(2));
  EXPECT_EQ(runner.Run({"-N1", "-P"}).status, 1);
  EXPECT_EQ(runner.Run({"-Q"}).status, 1);
  EXPECT_TRUE(StillRunning(runner, locked));
  EXPECT_TRUE(StillRunning(runner, second));
  // The runner kills and reaps both.
}

HWND RunningCopy() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM context) {
        char name[64] = "";
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) == "Velmora_QX") *reinterpret_cast<HWND*>(context) = window;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Another process reaches the copy with its remote commands only: a close, a destroy, an
// Escape key or the system menu's Close from outside are dropped where they arrive.
TEST(HandOverTest, SystemMessagesFromAnotherProcessAreDropped) {
  ProgramRunner runner;
  setenv("XDG_RUNTIME_DIR", runner.folder().c_str(), 1);
  TempDir dir;
  const pid_t copy = runner.Start({dir.Write("song.bme", "#TITLE Song\n#00011:01\n#00211:01\n").string()});
  ASSERT_TRUE(WaitForCopies(1)) << runner.Wait(copy, 1000).errors;
  const HWND window = RunningCopy();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(PostMessageA(window, WM_DESTROY, 0, 0));
  EXPECT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
  EXPECT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0));
  EXPECT_TRUE(PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0));
  EXPECT_TRUE(StillRunning(runner, copy));
  EXPECT_EQ(runner.Run({"-Q"}).status, 1);
  const ProgramResult result = runner.Wait(copy, kStartMs);
  EXPECT_EQ(result.status, 0) << "the quit command still ends it";
  EXPECT_NE(result.errors.find("dropped window message 0x0002 from another process"), std::string::npos)
      << result.errors;
}

// A chart path that cannot be handed over is refused with one line, and nothing reaches the
// running copy: its chart would not be the one the second start named.
TEST(HandOverTest, APathThatCannotBeHandedOverIsRefused) {
  ProgramRunner runner;
  setenv("XDG_RUNTIME_DIR", runner.folder().c_str(), 1);
  TempDir dir;
  const std::string chart = dir.Write("song.bme", "#TITLE Song\n#00011:01\n#00211:01\n").string();
  const pid_t copy = runner.Start({chart});
  ASSERT_TRUE(WaitForCopies(1));
  const struct {
    std::string path;
    const char* said;
  } cases[] = {
      {dir.path().string() + "/missing.bme", "no chart at "},
      {dir.Write(std::string(200, 'a') + "/" + std::string(100, 'b') + ".bme", "#00111:01\n").string(), "longer than 259"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = runner.Run({"-Q", c.path});
    EXPECT_EQ(result.status, 255) << c.said;
    EXPECT_NE(result.errors.find(c.said), std::string::npos) << result.errors;
    // Beside the debug log's lines, which also go to standard error.
    const std::size_t line = result.errors.find("velmora: ");
    EXPECT_EQ(result.errors.find("velmora: ", line + 1), std::string::npos) << "one line: " << result.errors;
  }
  EXPECT_TRUE(StillRunning(runner, copy)) << "the -Q after the refused path was not handed over";
}

}  // namespace
