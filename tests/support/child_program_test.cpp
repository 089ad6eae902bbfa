// The tests' child programs: status, signal and both streams reported; no stall on a full
// stream; the environment chosen; a child past its time killed; none left behind.
#include "tests/support/child_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace {

// One command and the ChildResult it must give. A status of -1 goes with a signal number when a
// signal ended the child, and with signal 0 when it never started.
struct RunCase {
  const char* what;
  std::vector<std::string> argv;
  int status;
  int signal;
  const char* out;
  const char* err;
};

TEST(ChildProgram, ReportsStatusSignalAndBothStreams) {
  const RunCase cases[] = {
      {"both streams and the exit status", {"sh", "-c", "printf out; printf err >&2; exit 3"}, 3, 0, "out", "err"},
      {"a full path, ended by a signal", {"/bin/sh", "-c", "printf before; kill -TERM $$"}, -1, SIGTERM, "before", ""},
      {"standard input is empty, not the test's", {"cat"}, 0, 0, "", ""},
      {"a program that is not there", {"velmora-no-such-program"}, -1, 0, "", ""},
  };
  // RunChild ignores what Start returns; for the missing program Wait finds no pid and hands back
  // a default ChildResult.
  for (const RunCase& c : cases) {
    const ChildResult result = RunChild(c.argv);
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.err;
    EXPECT_EQ(result.signal, c.signal) << c.what;
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
  }
}

// A pipe the parent does not read while the child fills the other would stall both.
TEST(ChildProgram, NeitherStreamStallsTheChild) {
  // Each stream takes 2 MiB, far more than a Linux pipe holds by default, and the child goes from
  // stdout to stderr and back, so draining one pipe to its end before the other would hang too.
  const ChildResult result =
      RunChild({"sh", "-c", "head -c 1048576 /dev/zero; head -c 2097152 /dev/zero >&2; head -c 1048576 /dev/zero"});
  EXPECT_EQ(result.status, 0) << result.err.substr(0, 200);
  EXPECT_EQ(result.out.size(), 2097152u);
  EXPECT_EQ(result.err.size(), 2097152u);
}

// What the test ignores or blocks, the child still gets: SIGINT and SIGTERM end the shell
// before it reaches `exit 5`.
TEST(ChildProgram, SignalsStartAtTheirDefaults) {
  struct sigaction ignore {}, previous {};
  // An ignored signal stays ignored across exec and a blocked one stays blocked. If Start did not
  // reset both, the shell would survive its own kill and report status 5 with signal 0.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &previous);
  sigset_t blocked, previousMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
  const ChildResult interrupted = RunChild({"sh", "-c", "kill -INT $$; exit 5"});
  const ChildResult terminated = RunChild({"sh", "-c", "kill -TERM $$; exit 5"});
  // Both settings are put back before the checks, so later tests do not inherit them.
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  sigaction(SIGINT, &previous, nullptr);
  EXPECT_EQ(interrupted.signal, SIGINT) << "status " << interrupted.status;
  EXPECT_EQ(terminated.signal, SIGTERM) << "status " << terminated.status;
}

TEST(ChildProgram, RunsInThisEnvironmentOrTheGivenOne) {
  ScopedEnvironment variable("VELMORA_CHILD_TEST", "inherited");
  EXPECT_EQ(RunChild({"sh", "-c", "printf %s \"$VELMORA_CHILD_TEST\""}).out, "inherited");

  // This list has no PATH, yet env must be found, and its output must be this one entry: the list
  // replaces the environment and does not add to it. A shell could add variables of its own.
  const std::vector<std::string> environment = {"ONLY=given"};
  ChildProgram child;
  ASSERT_TRUE(child.Start({"env"}, &environment)) << "found on this process's PATH";
  EXPECT_EQ(child.Wait().out, "ONLY=given\n");
}

TEST(ChildProgram, WaitsUpToItsTimeThenKills) {
  ChildProgram quick;
  ASSERT_TRUE(quick.Start({"sh", "-c", "exit 4"}));
  // The minute is only an upper limit; Wait polls and returns soon after the child ends.
  const ChildResult ended = quick.Wait(60000);
  EXPECT_EQ(ended.status, 4);
  EXPECT_EQ(ended.signal, 0);

  TempDir dir;
  const std::filesystem::path started = dir.path() / "started";
  ChildProgram slow;
  // The marker file, passed as $0, is created after the echo, so once it exists the stderr text is
  // already written. With exec, sleep takes over the shell's pid and is itself what SIGKILL hits.
  ASSERT_TRUE(slow.Start({"sh", "-c", "echo said >&2; : >\"$0\"; exec sleep 1000", started.string()}));
  for (int i = 0; i < 1000 && !std::filesystem::exists(started); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // With a limit of 0 the deadline has passed at once, so Wait kills the running child without a
  // pause and then reaps it.
  const ChildResult killed = slow.Wait(0);
  EXPECT_EQ(killed.status, -1);
  EXPECT_EQ(killed.signal, SIGKILL);
  EXPECT_EQ(killed.err, "said\n") << "what it wrote before it was killed";
}

// An ended child is reaped at once, and Wait still reports how it ended.
TEST(ChildProgram, RunningReapsAndKeepsTheResult) {
  ChildProgram child;
  ASSERT_TRUE(child.Start({"sh", "-c", "exit 7"}));
  while (child.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Signal 0 only tests whether the pid exists, and a zombie still counts, so ESRCH proves that
  // Running reaped it.
  EXPECT_EQ(kill(child.pid(), 0), -1) << "no zombie left";
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(child.Wait().status, 7);
}

TEST(ChildProgram, GoingAwayKillsAndReapsTheChild) {
  pid_t pid = -1;
  {
    ChildProgram child;
    ASSERT_TRUE(child.Start({"sleep", "1000"}));
    // The pid is copied out because the object is gone by the time of the check. Its destructor
    // waits for the killed child, so no delay is needed before looking.
    pid = child.pid();
  }
  EXPECT_EQ(kill(pid, 0), -1) << "the child is gone, zombie and all";
  EXPECT_EQ(errno, ESRCH);
}

TEST(ProgramOutput, TrimsNewlinesAndIsEmptyOnFailure) {
  // printf itself turns each \n into a newline, and both are trimmed.
  EXPECT_EQ(ProgramOutput({"printf", "a b\\n\\n"}), "a b");
  EXPECT_EQ(ProgramOutput({"sh", "-c", "echo said; exit 1"}), "");
  EXPECT_EQ(ProgramOutput({"velmora-no-such-program"}), "");
}

TEST(HaveProgram, LooksOnPath) {
  EXPECT_TRUE(HaveProgram("sh"));
  EXPECT_FALSE(HaveProgram("velmora-no-such-program"));
}

}  // namespace
