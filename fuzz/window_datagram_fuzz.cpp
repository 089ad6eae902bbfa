// A datagram of any content arriving at a window's socket, taken in by the window system's
// queue and dispatched. The first eight bytes are the target handle XOR the window's own, so
// that inputs (and corpus files) stay meaningful whatever the process id, which handles hold.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/user32/user32.h"

namespace {

// Longer datagrams say nothing more than one a byte too long.
constexpr std::size_t kMostBytes = 4096;

LRESULT IgnoreMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

std::string OnlySocketIn(const std::string& folder) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) std::abort();
  std::string found;
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] != '.') found = folder + "/" + entry->d_name;
  }
  closedir(directory);
  return found;
}

struct Receiver {
  HWND window = nullptr;
  int sender = -1;
};

Receiver MakeReceiver() {
  SilenceDebugOutput();
  // A runtime directory of its own, so that no other process's window ever sees these inputs.
  setenv("XDG_RUNTIME_DIR", ScratchFolder().c_str(), 1);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = IgnoreMessage;
  windowClass.lpszClassName = "Velmora_Fuzz";
  RegisterClassExA(&windowClass);
  Receiver receiver;
  receiver.window = CreateWindowExA(0, "Velmora_Fuzz", "", WS_OVERLAPPED, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                    nullptr);
  const std::string path = OnlySocketIn(ScratchFolder() + "/velmora");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (receiver.window == nullptr || path.size() >= sizeof address.sun_path) std::abort();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  receiver.sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (connect(receiver.sender, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) std::abort();
  return receiver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Receiver receiver = MakeReceiver();
  std::vector<std::uint8_t> datagram(data, data + (size < kMostBytes ? size : kMostBytes));
  const std::uint64_t own = reinterpret_cast<std::uintptr_t>(receiver.window);
  for (std::size_t i = 0; i < datagram.size() && i < sizeof own; ++i) datagram[i] ^= static_cast<std::uint8_t>(own >> (8 * i));
  if (send(receiver.sender, datagram.data(), datagram.size(), 0) < 0) std::abort();
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  return 0;
}
