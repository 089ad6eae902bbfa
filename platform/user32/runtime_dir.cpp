// The per-user directory of window sockets: where it is, creating it, and refusing one that
// another user could reach into or replace.
#include "platform/user32/runtime_dir_private.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr mode_t kDirectoryMode = 0700;

// The last path refused, so that polling callers (every EnumWindows) say why only once.
std::string g_lastRefusedPath;

std::string DirectoryPath() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (base != nullptr && base[0] == '/') return std::string(base) + "/velmora";
  return "/tmp/velmora-" + std::to_string(static_cast<unsigned long>(getuid()));
}

// A fresh directory gets its mode whatever the umask; an existing one is only checked.
const char* MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), kDirectoryMode) == 0) {
    if (chmod(path.c_str(), kDirectoryMode) != 0) return std::strerror(errno);
    return nullptr;
  }
  if (errno == EEXIST) return nullptr;
  return std::strerror(errno);
}

void SayRefusedOnce(const std::string& path, const char* problem) {
  if (path == g_lastRefusedPath) return;
  g_lastRefusedPath = path;
  std::fprintf(stderr, "velmora: not using %s for window sockets: %s; other copies will not see this one\n",
               path.c_str(), problem);
}

}  // namespace

const char* RuntimeDirectoryProblem(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(status.st_mode)) return "it is not a directory";
  if (status.st_uid != getuid()) return "it belongs to another user";
  if ((status.st_mode & 07777) != kDirectoryMode) return "its mode is not 0700";
  return nullptr;
}

std::string RuntimeDirectory() {
  const std::string path = DirectoryPath();
  const char* problem = MakeDirectory(path);
  if (problem == nullptr) problem = RuntimeDirectoryProblem(path);
  if (problem != nullptr) {
    SayRefusedOnce(path, problem);
    return std::string();
  }
  return path;
}
