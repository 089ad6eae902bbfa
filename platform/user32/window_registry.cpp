// The window registry: this process's window sockets (made, drained into the queue, removed at
// destruction and at exit) and the other processes' windows as last listed from the directory.
#include "platform/user32/window_registry_private.h"

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/user32/message_queue_private.h"
#include "platform/user32/runtime_dir_private.h"
#include "platform/user32/user32_control.h"
#include "platform/user32/window_datagram_private.h"
#include "platform/user32/window_private.h"
#include "platform/user32/window_socket_name_private.h"

namespace {

// How long a post waits for a receiver whose socket queue is full (the kernel keeps only a
// few datagrams per socket) before it gives up: longer than a frame of a busy receiver, short
// enough that a hung one does not hang the sender.
constexpr int kFullReceiverWaitMilliseconds = 250;
// Datagrams taken per wake of the queue, so that one busy sender cannot keep the queue from
// returning; the socket stays readable and the rest come at the next wake.
constexpr int kDatagramsPerDrain = 256;

struct OwnSocket {
  std::uint64_t handle;
  int fd;  // bound at `path`, SO_PASSCRED set
  std::string path;
};

struct PeerSocket {
  std::string path;
  std::string className;
  int fd;  // connected to `path` when listed
};

// The registry's state, used only by the thread that runs the window system. Own sockets live
// from RegistryAddWindow to RegistryRemoveWindow (or exit); the queue holds pointers to them,
// which a map keeps stable. Peers are replaced by every listing.
std::map<std::uint64_t, OwnSocket> g_ownSockets;
std::map<std::uint64_t, PeerSocket> g_peers;
pid_t g_cleanupPid = 0;  // the process that registered the exit cleanup; 0 before
bool g_shareWindows = true;  // UserShareWindowsWithOtherProcesses

std::uint64_t HandleValue(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }
HWND HandleWindow(std::uint64_t handle) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle)); }

bool FillAddress(const std::string& path, sockaddr_un* address) {
  if (path.size() >= sizeof address->sun_path) return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int NewSocket() { return socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

void RemoveOwnSocketsAtExit() {
  // A forked child inherits this handler but the sockets are its parent's.
  if (getpid() != g_cleanupPid) return;
  for (const auto& entry : g_ownSockets) unlink(entry.second.path.c_str());
}

void EnsureCleanupAtExit() {
  if (g_cleanupPid == getpid()) return;
  g_cleanupPid = getpid();
  std::atexit(RemoveOwnSocketsAtExit);
}

// -1 (errno set) when the socket cannot be made.
int BindOwnSocket(const sockaddr_un& address) {
  const int fd = NewSocket();
  if (fd < 0) return -1;
  // The name holds our pid, so a socket already there was left by a dead process that had it.
  unlink(address.sun_path);
  // SO_PASSCRED before bind, so that no datagram ever arrives without its sender's credentials.
  const int on = 1;
  if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Drop lines, at most kDropLinesPerSecond in a second: a flood of refused datagrams would
// otherwise write a line for each. The first line of the next second says how many went
// unreported.
constexpr int kDropLinesPerSecond = 10;

struct DropLines {
  std::chrono::steady_clock::time_point secondStart;
  int written = 0;  // in the second from secondStart
  unsigned long unreported = 0;
};
DropLines g_dropLines;

void WriteDropLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteDropLine(const char* format, ...) {
  const auto now = std::chrono::steady_clock::now();
  if (g_dropLines.written == 0 || now - g_dropLines.secondStart >= std::chrono::seconds(1)) {
    if (g_dropLines.unreported > 0) {
      std::fprintf(stderr, "velmora: %lu more window messages dropped\n", g_dropLines.unreported);
    }
    g_dropLines = DropLines{now, 0, 0};
  }
  if (g_dropLines.written == kDropLinesPerSecond) {
    ++g_dropLines.unreported;
    return;
  }
  ++g_dropLines.written;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void ReportDropped(DatagramReceive result, const ReceivedDatagram& received) {
  if (result == DatagramReceive::kOtherUser) {
    WriteDropLine("velmora: dropped a window message from uid %lu, not this user\n",
                      static_cast<unsigned long>(received.senderUid));
  } else if (result == DatagramReceive::kNoCredentials) {
    WriteDropLine("velmora: dropped a window message without its sender's credentials\n");
  } else {
    WriteDropLine("velmora: dropped a window message of %ld bytes (a message is %zu)\n", received.sizeBytes,
                      sizeof(WindowDatagram));
  }
}

// Only what the window allowed from other processes is taken: system messages (a close, a key,
// a destroy) and anything whose parameters would be pointers never arrive from outside.
bool TakesFromOtherProcesses(HWND window, UINT message) {
  const WindowRecord* record = FindWindowRecord(window);
  return record != nullptr && record->takenFromOtherProcesses.count(message) != 0;
}

void Deliver(const OwnSocket& own, const WindowDatagram& datagram, const std::string& payload) {
  if (datagram.target != own.handle) {
    WriteDropLine("velmora: dropped a window message for window %016llX, which is not here\n",
                      static_cast<unsigned long long>(datagram.target));
    return;
  }
  const HWND window = HandleWindow(own.handle);
  if (!TakesFromOtherProcesses(window, datagram.message)) {
    WriteDropLine("velmora: dropped window message 0x%04X from another process, which the window does not take\n",
                      static_cast<unsigned>(datagram.message));
    return;
  }
  if (datagram.message == WM_COPYDATA) {
    QueueSendCopyData(window, static_cast<WPARAM>(datagram.wParam), static_cast<std::uintptr_t>(datagram.lParam),
                      payload);
    return;
  }
  QueuePostFromOtherProcess(window, datagram.message, static_cast<WPARAM>(datagram.wParam),
                            static_cast<LPARAM>(datagram.lParam));
}

void DrainOwnSocket(void* context) {
  const OwnSocket& own = *static_cast<const OwnSocket*>(context);
  for (int taken = 0; taken < kDatagramsPerDrain; ++taken) {
    ReceivedDatagram received;
    const DatagramReceive result = ReceiveWindowDatagram(own.fd, &received);
    if (result == DatagramReceive::kEmpty || result == DatagramReceive::kFailed) return;
    if (result == DatagramReceive::kMessage) Deliver(own, received.datagram, received.payload);
    else ReportDropped(result, received);
  }
}

// A socket connected to the window at `path`; -1 (errno set) when nothing listens there.
int ConnectPeer(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = NewSocket();
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool IsSocketFile(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// A connected socket for a live window; -1 after removing the socket of a dead one, or for one
// that cannot be reached for another reason (left in place).
int ConnectOrRemoveStale(pid_t pid, const std::string& path) {
  const bool processGone = kill(pid, 0) != 0 && errno == ESRCH;
  const int fd = processGone ? -1 : ConnectPeer(path);
  if (processGone || (fd < 0 && errno == ECONNREFUSED)) unlink(path.c_str());
  return fd;
}

// The entry's peer, or false for a file that is not a live window of another process.
bool ReadEntry(const std::string& directory, const char* fileName, std::uint64_t* handle, PeerSocket* peer) {
  WindowSocketName name;
  if (!ParseWindowSocketName(fileName, &name)) return false;
  const std::string path = directory + "/" + fileName;
  if (!IsSocketFile(path)) return false;
  if (name.pid == getpid()) {
    // Ours only if registered: any other socket with our pid is a dead process's.
    if (g_ownSockets.count(name.handle) == 0) unlink(path.c_str());
    return false;
  }
  const int fd = ConnectOrRemoveStale(name.pid, path);
  if (fd < 0) return false;
  *handle = name.handle;
  *peer = PeerSocket{path, name.className, fd};
  return true;
}

void ForgetPeers() {
  for (const auto& entry : g_peers) close(entry.second.fd);
  g_peers.clear();
}

void ListPeers() {
  ForgetPeers();
  const std::string directory = RuntimeDirectory();
  if (directory.empty()) return;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    std::uint64_t handle = 0;
    PeerSocket peer;
    if (ReadEntry(directory, entry->d_name, &handle, &peer)) g_peers.emplace(handle, std::move(peer));
  }
  closedir(listing);
}

// The peer as last listed, or as listed now when it was not known.
PeerSocket* FindPeer(std::uint64_t handle) {
  auto found = g_peers.find(handle);
  if (found == g_peers.end()) {
    ListPeers();
    found = g_peers.find(handle);
  }
  return found == g_peers.end() ? nullptr : &found->second;
}

void ForgetPeer(std::uint64_t handle) {
  const auto found = g_peers.find(handle);
  if (found == g_peers.end()) return;
  close(found->second.fd);
  g_peers.erase(found);
}

BOOL SendToPeer(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::string& payload) {
  const std::uint64_t handle = HandleValue(window);
  const PeerSocket* peer = FindPeer(handle);
  if (peer == nullptr) return FALSE;
  const WindowDatagram datagram{handle, message, 0, static_cast<std::uint64_t>(wParam),
                                static_cast<std::int64_t>(lParam)};
  const DatagramSend result = SendWindowDatagram(peer->fd, datagram, kFullReceiverWaitMilliseconds, payload);
  if (result == DatagramSend::kGone) ForgetPeer(handle);
  return result == DatagramSend::kSent ? TRUE : FALSE;
}

}  // namespace

void UserShareWindowsWithOtherProcesses(bool shared) { g_shareWindows = shared; }

BOOL ChangeWindowMessageFilterEx(HWND window, UINT message, DWORD action, CHANGEFILTERSTRUCT* status) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || action > MSGFLT_DISALLOW) return FALSE;
  if (action == MSGFLT_ALLOW && MessageHasPointers(message) && message != WM_COPYDATA) return FALSE;
  if (action == MSGFLT_RESET) record->takenFromOtherProcesses.clear();
  if (action == MSGFLT_ALLOW) record->takenFromOtherProcesses.insert(message);
  if (action == MSGFLT_DISALLOW) record->takenFromOtherProcesses.erase(message);
  if (status != nullptr) status->ExtStatus = 0;
  return TRUE;
}

bool RegistryAddWindow(HWND window, const char* className) {
  if (!g_shareWindows) return false;
  const std::string directory = RuntimeDirectory();
  if (directory.empty()) return false;
  const std::uint64_t handle = HandleValue(window);
  const std::string path = directory + "/" + FormatWindowSocketName({getpid(), handle, className});
  sockaddr_un address;
  if (!FillAddress(path, &address)) {
    std::fprintf(stderr, "velmora: a window's class name is too long for a socket in %s; other copies will not see it\n",
                 directory.c_str());
    return false;
  }
  const int fd = BindOwnSocket(address);
  if (fd < 0) {
    std::fprintf(stderr, "velmora: cannot make a window socket in %s: %s; other copies will not see it\n",
                 directory.c_str(), std::strerror(errno));
    return false;
  }
  OwnSocket& own = g_ownSockets[handle] = OwnSocket{handle, fd, path};
  QueueAddSource(fd, DrainOwnSocket, &own);
  EnsureCleanupAtExit();
  return true;
}

void RegistryRemoveWindow(HWND window) {
  const auto found = g_ownSockets.find(HandleValue(window));
  if (found == g_ownSockets.end()) return;
  QueueRemoveSource(found->second.fd);
  close(found->second.fd);
  unlink(found->second.path.c_str());
  g_ownSockets.erase(found);
}

std::vector<OtherProcessWindow> ListOtherProcessWindows() {
  ListPeers();
  std::vector<OtherProcessWindow> windows;
  for (const auto& entry : g_peers) windows.push_back({HandleWindow(entry.first), entry.second.className});
  return windows;
}

bool OtherProcessClassName(HWND window, std::string* className) {
  const PeerSocket* peer = FindPeer(HandleValue(window));
  if (peer == nullptr || !IsSocketFile(peer->path)) return false;
  *className = peer->className;
  return true;
}

BOOL PostToOtherProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (MessageHasPointers(message)) return FALSE;
  return SendToPeer(window, message, wParam, lParam, std::string());
}

BOOL SendCopyDataToOtherProcess(HWND window, WPARAM sender, const COPYDATASTRUCT* data) {
  if (data == nullptr || data->cbData > kCopyDataMaxBytes || (data->cbData > 0 && data->lpData == nullptr)) {
    return FALSE;
  }
  const std::string payload(static_cast<const char*>(data->lpData), data->cbData);
  return SendToPeer(window, WM_COPYDATA, sender, static_cast<LPARAM>(data->dwData), payload);
}
