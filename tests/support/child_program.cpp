#include "tests/support/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A timed wait polls the child: often at first, since most children end soon, then less often.
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{10};

std::vector<char*> NullTerminated(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Everything written to the in-memory file, from its start whatever the offset.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The child's standard streams: /dev/null in, the in-memory files out.
void SetStreams(posix_spawn_file_actions_t& actions, int outFd, int errFd) {
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
}

// A signal the test ignores or blocks (a run in the background ignores SIGINT) would otherwise
// stay ignored or blocked in the child.
void SetDefaultSignals(posix_spawnattr_t& attributes) {
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

}  // namespace

ChildProgram::~ChildProgram() {
  if (pid_ > 0 && !Reap(WNOHANG)) {
    kill(pid_, SIGKILL);
    Reap(0);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

bool ChildProgram::Start(const std::vector<std::string>& argv, const std::vector<std::string>* environment) {
  if (outFd_ >= 0 || argv.empty()) return false;
  outFd_ = memfd_create("child-stdout", MFD_CLOEXEC);
  errFd_ = memfd_create("child-stderr", MFD_CLOEXEC);
  if (outFd_ < 0 || errFd_ < 0) return false;
  posix_spawn_file_actions_t actions;
  SetStreams(actions, outFd_, errFd_);
  posix_spawnattr_t attributes;
  SetDefaultSignals(attributes);
  const std::vector<char*> args = NullTerminated(argv);
  const std::vector<char*> env = environment != nullptr ? NullTerminated(*environment) : std::vector<char*>();
  pid_t child = -1;
  const int failed =
      posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environment != nullptr ? env.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  pid_ = child;
  return true;
}

// Collects the child's end, waiting for it unless waitOptions holds WNOHANG; false while it
// still runs. A child that someone else reaped counts as ended, with no status to report.
bool ChildProgram::Reap(int waitOptions) {
  if (reaped_) return true;
  int status = 0;
  pid_t done;
  while ((done = waitpid(pid_, &status, waitOptions)) < 0 && errno == EINTR) {
  }
  if (done == 0) return false;
  reaped_ = true;
  if (done == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return true;
}

bool ChildProgram::Running() { return pid_ > 0 && !Reap(WNOHANG); }

ChildResult ChildProgram::Wait() {
  if (pid_ <= 0) return {};
  Reap(0);
  return {status_, signal_, ReadAll(outFd_), ReadAll(errFd_)};
}

ChildResult ChildProgram::Wait(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (auto pause = kFirstPause; Running() && Clock::now() < deadline; pause = std::min(pause * 2, kLongestPause)) {
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - Clock::now()));
  }
  if (Running()) kill(pid_, SIGKILL);
  return Wait();
}

ChildResult RunChild(const std::vector<std::string>& argv) {
  ChildProgram child;
  child.Start(argv);
  return child.Wait();
}

std::string ProgramOutput(const std::vector<std::string>& argv) {
  ChildResult result = RunChild(argv);
  if (result.status != 0) return "";
  while (!result.out.empty() && result.out.back() == '\n') result.out.pop_back();
  return result.out;
}

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0, end; start <= folders.size(); start = end + 1) {
    end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

namespace {

// The value of the first line of /proc/PID/`file` that starts with `key`, read as a number in
// `base`; false when there is none.
bool ProcValue(pid_t pid, const char* file, const std::string& key, int base, std::uint64_t* value) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) != 0) continue;
    *value = std::stoull(line.substr(key.size()), nullptr, base);
    return true;
  }
  return false;
}

template <typename Condition>
bool Within(int timeoutMs, Condition condition) {
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

bool CatchesSignalWithin(pid_t pid, int signal, int timeoutMs) {
  const std::uint64_t bit = std::uint64_t{1} << (signal - 1);
  return Within(timeoutMs, [&] {
    std::uint64_t caught = 0;
    return ProcValue(pid, "status", "SigCgt:", 16, &caught) && (caught & bit) != 0;
  });
}

bool HasReadWithin(pid_t pid, std::uint64_t bytes, int timeoutMs) {
  return Within(timeoutMs, [&] {
    std::uint64_t read = 0;
    return ProcValue(pid, "io", "rchar:", 10, &read) && read >= bytes;
  });
}
