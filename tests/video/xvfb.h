// An Xvfb X server of its own for a test: started on a free display number, stopped with the
// object. display() is empty when the server could not start (not installed, no answer).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

class Xvfb {
 public:
  Xvfb(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: by default the server resets whenever its last client leaves, and refuses
    // connections meanwhile, so a program starting just as a probe of the test disconnects
    // would find no display.
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Not the test's output either: a server left behind by a test that aborted would hold
    // CTest's pipe open and CTest would wait for it until its timeout.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (pid_ > 0) display_ = ReadDisplayNumber(fds[0]);
    close(fds[0]);
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }
  pid_t pid() const { return pid_; }

 private:
  // Xvfb writes its display number and a newline once it accepts connections.
  static std::string ReadDisplayNumber(int fd) {
    constexpr int kStartTimeoutMs = 10000;
    std::string number;
    pollfd p{fd, POLLIN, 0};
    char c;
    while (poll(&p, 1, kStartTimeoutMs) > 0 && read(fd, &c, 1) == 1) {
      if (c == '\n') return ":" + number;
      number += c;
    }
    return "";
  }

  pid_t pid_ = -1;
  std::string display_;
};
