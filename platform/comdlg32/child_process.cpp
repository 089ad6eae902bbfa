// A child process started with posix_spawn and its standard output read through a pipe.
#include "platform/comdlg32/child_process_private.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

constexpr std::size_t kReadChunkBytes = 4096;

// The pointers borrow the strings' own storage, so programPath and arguments must outlive the
// vector. The two extra places are for the program path in front and the null that ends the list.
std::vector<char*> ArgumentVector(const std::string& programPath, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(programPath.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The child's descriptors: /dev/null in, the pipe's write end out. Both pipe ends are
// close-on-exec, so the child keeps only the duplicate.
int SpawnWithPipe(pid_t& pid, const std::string& programPath, char* const* argv, int writeFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeFd, STDOUT_FILENO);
  const int error = posix_spawn(&pid, programPath.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

void Append(ChildProcess& child, const char* bytes, std::size_t size) {
  // Output never grows past the limit, so this subtraction cannot wrap. With a limit of 10 and 8
  // bytes held, a chunk of 5 adds 2 and sets the flag.
  const std::size_t room = child.outputLimitBytes - child.output.size();
  if (size > room) child.outputOverflowed = true;
  child.output.append(bytes, size < room ? size : room);
}

}  // namespace

bool ChildStart(ChildProcess& child, const std::string& programPath, const std::vector<std::string>& arguments,
                std::size_t outputLimitBytes) {
  child = ChildProcess{};
  child.outputLimitBytes = outputLimitBytes;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "velmora: no pipe for %s: %s\n", programPath.c_str(), std::strerror(errno));
    return false;
  }
  const std::vector<char*> argv = ArgumentVector(programPath, arguments);
  const int error = SpawnWithPipe(child.pid, programPath, argv.data(), fds[1]);
  // The parent must give up its write end: while it stayed open, reading would never report the
  // end of the output.
  close(fds[1]);
  if (error != 0) {
    close(fds[0]);
    // A pid of -1 means no child, which ChildStop and ChildFinish both test before they signal or
    // wait.
    child.pid = -1;
    std::fprintf(stderr, "velmora: cannot start %s: %s\n", programPath.c_str(), std::strerror(error));
    return false;
  }
  // Only the parent's read end becomes non-blocking, so ChildReadOutput can return when the pipe
  // is empty; the child's writes still block as usual.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  child.outputFd = fds[0];
  return true;
}

// Drains what the pipe holds now and returns true once the output has ended, so it can be called
// repeatedly. Bytes beyond the limit are still read and dropped, which keeps the child from
// stalling on a full pipe.
bool ChildReadOutput(ChildProcess& child) {
  char chunk[kReadChunkBytes];
  while (!child.outputEnded) {
    const ssize_t got = read(child.outputFd, chunk, sizeof chunk);
    if (got > 0) {
      Append(child, chunk, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      // A read of 0 means every write end is closed; any other error also counts as the end, so
      // the loop cannot spin on it.
      child.outputEnded = true;
    }
  }
  return child.outputEnded;
}

void ChildStop(const ChildProcess& child) {
  // This only asks the child to end; ChildFinish is still needed to reap it and close the pipe.
  if (child.pid >= 0) kill(child.pid, SIGTERM);
}

int ChildFinish(ChildProcess& child) {
  // Closed before the wait: a child still writing then gets a broken pipe instead of blocking on a
  // full one while waitpid waits for it.
  if (child.outputFd >= 0) close(child.outputFd);
  child.outputFd = -1;
  if (child.pid < 0) return -1;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child.pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // Once reaped, the pid may be reused by the system, so it is forgotten here and a later
  // ChildStop signals nobody. A child ended by a signal yields -1, as does a second call.
  child.pid = -1;
  return waited >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
