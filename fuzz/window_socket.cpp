/*
 * Feeds fuzz input to a window of this same process through its Unix datagram socket. The runtime
 * directory has to be redirected before the window exists and the connection made afterwards,
 * because the socket is looked up in the scratch folder. The connected descriptor then serves
 * every send. A failed lookup, connection or send aborts the run.
 */
#include "fuzz/window_socket.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"

namespace {

constexpr std::size_t kMostBytes = 4096;

std::string OnlySocketIn(const std::string& folder) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) std::abort();
  std::string found;
  while (dirent* entry = readdir(directory)) {
    // Skips "." and ".." along with hidden names. An empty folder leaves found empty, which the
    // caller turns into an abort.
    if (entry->d_name[0] != '.') found = folder + "/" + entry->d_name;
  }
  closedir(directory);
  return found;
}

}  // namespace

// A runtime directory of its own, so that no other process's window ever sees these inputs.
void UseScratchRuntimeDirectory() { setenv("XDG_RUNTIME_DIR", ScratchFolder().c_str(), 1); }

int ConnectToOnlyWindowSocket() {
  const std::string path = OnlySocketIn(ScratchFolder() + "/velmora");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed array, and the copy below includes the NUL, so a path that just fills it
  // is refused.
  if (path.empty() || path.size() >= sizeof address.sun_path) std::abort();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (connect(sender, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) std::abort();
  return sender;
}

void SendWindowInput(int sender, HWND window, const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> datagram(data, data + (size < kMostBytes ? size : kMostBytes));
  const std::uint64_t own = reinterpret_cast<std::uintptr_t>(window);
  // Byte i is combined with byte i of the handle, lowest first; an input shorter than eight bytes
  // has only the bytes it holds changed.
  for (std::size_t i = 0; i < datagram.size() && i < sizeof own; ++i) datagram[i] ^= static_cast<std::uint8_t>(own >> (8 * i));
  if (send(sender, datagram.data(), datagram.size(), 0) < 0) std::abort();
}
