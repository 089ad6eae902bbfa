// A child process run from an argument vector: its output read in pieces, its exit status, its
// arguments untouched by any shell, and output beyond the kept limit.
#include "platform/comdlg32/child_process_private.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "tests/comdlg32/fake_program.h"

namespace {

constexpr std::size_t kLimitBytes = 4096;

// Waits on the pipe as the modal loop would, reads whenever woken, then reaps the child.
int RunToEnd(ChildProcess& child) {
  while (!ChildReadOutput(child)) {
    pollfd wait{child.outputFd, POLLIN, 0};
    if (poll(&wait, 1, 5000) == 0) break;
  }
  return ChildFinish(child);
}

TEST(ChildProcess, OutputArrivesInPiecesAndTheExitStatusFollows) {
  FakeProgramFolder folder;
  const struct {
    const char* body;
    const char* output;
    int status;
  } cases[] = {
      {"printf 'first '; sleep 0.1; printf 'second'", "first second", 0},
      {"printf 'partial'; exit 3", "partial", 3},
      {"printf 'gone'; kill -KILL $$", "gone", -1},
  };
  for (const auto& c : cases) {
    ChildProcess child;
    ASSERT_TRUE(ChildStart(child, folder.Add("program", c.body), {}, kLimitBytes)) << c.body;
    EXPECT_EQ(RunToEnd(child), c.status) << c.body;
    EXPECT_EQ(child.output, c.output) << c.body;
    EXPECT_FALSE(child.outputOverflowed) << c.body;
  }
}

TEST(ChildProcess, ArgumentsArriveVerbatim) {
  FakeProgramFolder folder;
  const std::string marker = folder.path() + "/ran";
  const std::vector<std::string> arguments = {
      "it's \"quoted\"", "$(touch " + marker + ")", "`touch " + marker + "`", "two  spaces",
      "*", "; touch " + marker, "", "line\nbreak", "--title=$HOME",
  };
  ChildProcess child;
  ASSERT_TRUE(ChildStart(child, folder.Add("echo-args", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done"),
                         arguments, kLimitBytes));
  EXPECT_EQ(RunToEnd(child), 0);
  std::vector<std::string> received;
  for (std::size_t start = 0, end; (end = child.output.find('\0', start)) != std::string::npos; start = end + 1) {
    received.push_back(child.output.substr(start, end - start));
  }
  EXPECT_EQ(received, arguments);
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a shell interpreted an argument";
}

TEST(ChildProcess, OutputBeyondTheLimitIsReadAndDropped) {
  FakeProgramFolder folder;
  ChildProcess child;
  // 200,000 bytes fill the pipe many times over: the child ends only if the parent keeps reading.
  ASSERT_TRUE(ChildStart(child, folder.Add("flood", "head -c 200000 /dev/zero | tr '\\0' x"), {}, 10));
  EXPECT_EQ(RunToEnd(child), 0);
  EXPECT_EQ(child.output, "xxxxxxxxxx");
  EXPECT_TRUE(child.outputOverflowed);
}

TEST(ChildProcess, AProgramThatCannotRunIsReported) {
  FakeProgramFolder folder;
  const std::string notExecutable = folder.Add("plain", "exit 0");
  chmod(notExecutable.c_str(), 0644);
  for (const std::string& path : {folder.path() + "/missing", notExecutable}) {
    ChildProcess child;
    EXPECT_FALSE(ChildStart(child, path, {}, kLimitBytes)) << path;
    EXPECT_EQ(child.pid, -1) << path;
    EXPECT_EQ(child.outputFd, -1) << path;
  }
}

}  // namespace
