/*
 * Reserves a hidden temporary entry, then either renames it to the final path or deletes it.
 * Create refuses unsuitable targets before making anything, and from then on pending_ records that
 * a temporary exists which must be removed. Commit clears that mark on success and the destructor
 * calls Abandon, so each early exit cleans up. Content has to be written completely before Commit
 * is called.
 */
#include "tools/velmora-render/temp_output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// ".NAME.partial-XXXXXX" beside finalPath (no trailing slash); mkstemp and mkdtemp fill in
// the X's.
std::string TemporaryPattern(const std::string& finalPath) {
  const std::filesystem::path path(finalPath);
  return (path.parent_path() / ("." + path.filename().string() + ".partial-XXXXXX")).string();
}

// mkstemp and mkdtemp make private entries; a finished render gets the usual permissions.
void GiveUsualPermissions(const char* path, mode_t full) {
  // The mask can be read only by setting it, so it is put straight back. With a mask of 022, 0666
  // becomes 0644.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(path, full & ~mask);
}

bool IsNonEmptyDirectory(const std::string& path) {
  std::error_code ignored;
  // is_empty returns false on an error, so a folder that cannot be read counts as non-empty and is
  // refused.
  return std::filesystem::is_directory(path, ignored) && !std::filesystem::is_empty(path, ignored);
}

// With a slash left on, "out/" would have an empty file name and the temporary would land inside
// the folder. A lone "/" is kept.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string PathError(const std::string& path, int errorNumber) {
  return path + ": " + std::strerror(errorNumber);
}

TempOutput::~TempOutput() { Abandon(); }

bool TempOutput::Create(const std::string& finalPath, Kind kind, std::string* error) {
  finalPath_ = WithoutTrailingSlash(finalPath);
  kind_ = kind;
  struct stat existing {};
  if (stat(finalPath_.c_str(), &existing) == 0) {
    const bool isDirectory = S_ISDIR(existing.st_mode);
    if (kind == Kind::kFile && isDirectory) {
      *error = finalPath_ + ": is a folder";
      return false;
    }
    // An empty folder may stay, since rename can replace it with another folder.
    if (kind == Kind::kDirectory && (!isDirectory || IsNonEmptyDirectory(finalPath_))) {
      *error = finalPath_ + (isDirectory ? ": folder is not empty" : ": exists and is not a folder");
      return false;
    }
  }
  std::string pattern = TemporaryPattern(finalPath_);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (kind == Kind::kFile) {
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
      *error = PathError(finalPath_, errno);
      return false;
    }
  } else if (mkdtemp(name.data()) == nullptr) {
    *error = PathError(finalPath_, errno);
    return false;
  }
  GiveUsualPermissions(name.data(), kind == Kind::kFile ? 0666 : 0777);
  tempPath_ = name.data();
  pending_ = true;
  return true;
}

bool TempOutput::Commit(std::string* error) {
  // After ReleaseFd this is -1, and closing is then the new owner's task.
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
    *error = PathError(finalPath_, errno);
    // Runs after the message is built, because the clean-up can change errno.
    Abandon();
    return false;
  }
  pending_ = false;
  return true;
}

void TempOutput::Abandon() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!pending_) return;
  std::error_code ignored;
  std::filesystem::remove_all(tempPath_, ignored);
  pending_ = false;
}

int TempOutput::ReleaseFd() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}
