// Whether this file system and this user can take a read lease on a file, which a view of a file
// needs (platform/kernel32/file_view.h); where they cannot, the views' tests have nothing to try.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

inline bool FileLeasesWork(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool leased = fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
  if (leased) fcntl(fd, F_SETLEASE, F_UNLCK);
  close(fd);
  return leased;
}
