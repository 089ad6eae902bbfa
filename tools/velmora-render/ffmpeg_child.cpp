/*
 * Runs one ffmpeg process at a time: Start stores its pid, and Wait or Kill reaps it and sets pid_
 * back to -1, the state in which both return at once.
 */
#include "tools/velmora-render/ffmpeg_child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

int FfmpegChild::Start(const std::vector<std::string>& arguments, const std::vector<ChildFd>& fds) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate carries no close-on-exec flag, so it stays open in ffmpeg.
  for (const ChildFd& fd : fds) posix_spawn_file_actions_adddup2(&actions, fd.ours, fd.theirs);
  const int result = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) pid_ = -1;
  return result;
}

int FfmpegChild::Wait() {
  if (pid_ < 0) return -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // A reaped pid may be reused, and a later Kill must not signal its new owner.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void FfmpegChild::Kill() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  Wait();
}
