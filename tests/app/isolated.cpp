/*
 * Forks a child that runs the body and sends its report down a pipe, which the parent drains
 * before it collects the exit status.
 */
#include "tests/app/isolated.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}
}  // namespace

std::string RunIsolated(const std::function<void(std::string& report)>& body, unsigned limitSeconds) {
  int fds[2];
  if (pipe(fds) != 0) return "[pipe failed]";
  // Buffered output would otherwise be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "[fork failed]";
  if (child == 0) {
    close(fds[0]);
    alarm(limitSeconds);  // a child stuck in a loop is ended by SIGALRM
    std::string report;
    body(report);
    WriteAll(fds[1], report);
    // Skips the exit handlers and static destructors inherited from the parent.
    _exit(0);
  }
  // While the parent held this end open, its read would never see end of file.
  close(fds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    report += "[child ended: status " + std::to_string(status) + "]";
  }
  return report;
}
