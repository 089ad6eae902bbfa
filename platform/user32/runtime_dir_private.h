// Private to the window-system stand-in: the per-user directory that holds the sockets of every
// top-level window, so that other processes of the same user can find and reach them.
#pragma once

#include <string>

// $XDG_RUNTIME_DIR/velmora, or /tmp/velmora-<uid> when that variable is unset, empty or not an
// absolute path; created (mode 0700) when missing. Empty when the directory cannot be made or
// fails RuntimeDirectoryProblem: the reason then goes to standard error once per path.
std::string RuntimeDirectory();

// Why `path` is not safe to keep this user's sockets in (it must be a real directory, not a
// symlink, owned by this process's uid, mode exactly 0700); null when it is.
const char* RuntimeDirectoryProblem(const std::string& path);
