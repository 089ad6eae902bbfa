// One ffmpeg child process, started with posix_spawnp from an argument vector (no shell), with
// descriptors of ours in place of chosen ones of its own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ChildFd {
  int ours;
  int theirs;  // the number the child sees it under
};

class FfmpegChild {
 public:
  FfmpegChild() = default;
  ~FfmpegChild() { Kill(); }
  FfmpegChild(const FfmpegChild&) = delete;
  FfmpegChild& operator=(const FfmpegChild&) = delete;

  // 0 when started, else the error number (ENOENT: ffmpeg is not on PATH).
  int Start(const std::vector<std::string>& arguments, const std::vector<ChildFd>& fds);
  // The exit status once it has ended; -1 when it did not exit by itself or never started.
  int Wait();
  // Ends a child that still runs, and reaps it.
  void Kill();
  bool running() const { return pid_ >= 0; }

 private:
  pid_t pid_ = -1;
};
