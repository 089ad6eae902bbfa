// Change notifications over inotify: the handle owns one inotify descriptor watching the
// folder; its events only say that something changed, so they are read and dropped.
#include "platform/kernel32/change_notification.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/kernel32/file_names.h"

namespace {

// The handle is a pointer to a heap record that FindFirstChangeNotificationA creates and
// FindCloseChangeNotification frees, closing its descriptor too, so it is unusable after that.
// WaitForSingleObject polls the descriptor, drains its events and sets bSignalled, which later
// waits report until FindNextChangeNotification clears it.
struct ChangeNotification {
  int fd;  // inotify, non-blocking
  bool bSignalled;
};

constexpr DWORD kKnownFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;

std::uint32_t WatchMask(DWORD filter) {
  // With IN_ONLYDIR, inotify_add_watch fails on a path that is not a directory, so naming a plain
  // file yields INVALID_HANDLE_VALUE.
  std::uint32_t mask = IN_ONLYDIR;
  if ((filter & FILE_NOTIFY_CHANGE_FILE_NAME) != 0) mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  if ((filter & FILE_NOTIFY_CHANGE_LAST_WRITE) != 0) mask |= IN_CLOSE_WRITE;
  return mask;
}

ChangeNotification* FromHandle(HANDLE change) {
  return change == nullptr || change == INVALID_HANDLE_VALUE ? nullptr : static_cast<ChangeNotification*>(change);
}

// Reads every event queued now; true when there was any.
bool DrainEvents(int fd) {
  // Must hold at least one whole event, name included, or read fails with EINVAL.
  alignas(inotify_event) char buffer[4096];
  bool any = false;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      any = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // Normally reached through EAGAIN once the queue is empty; on a blocking descriptor the loop
    // would hang here instead.
    return any;
  }
}

}  // namespace

HANDLE FindFirstChangeNotificationA(LPCSTR pathName, BOOL watchSubtree, DWORD notifyFilter) {
  std::string folder;
  if (pathName == nullptr || watchSubtree || notifyFilter == 0 || (notifyFilter & ~kKnownFilters) != 0 ||
      !ResolveFileName(pathName, folder)) {
    return INVALID_HANDLE_VALUE;
  }
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  if (inotify_add_watch(fd, folder.c_str(), WatchMask(notifyFilter)) < 0) {
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  return new ChangeNotification{fd, false};
}

BOOL FindNextChangeNotification(HANDLE change) {
  ChangeNotification* notification = FromHandle(change);
  if (notification == nullptr) return FALSE;
  // Only the flag is cleared: events queued since the last drain stay in the descriptor and signal
  // the next wait.
  notification->bSignalled = false;
  return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE change) {
  ChangeNotification* notification = FromHandle(change);
  if (notification == nullptr) return FALSE;
  close(notification->fd);
  delete notification;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE change, DWORD milliseconds) {
  ChangeNotification* notification = FromHandle(change);
  if (notification == nullptr) return WAIT_FAILED;
  if (notification->bSignalled) return WAIT_OBJECT_0;
  pollfd readable{notification->fd, POLLIN, 0};
  const int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds);
  int ready;
  do {
    ready = poll(&readable, 1, timeout);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return WAIT_FAILED;
  // Draining merges a burst: three files saved before this wait give one signal, and after a reset
  // the next wait needs a new change.
  if (ready > 0 && DrainEvents(notification->fd)) notification->bSignalled = true;
  return notification->bSignalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
