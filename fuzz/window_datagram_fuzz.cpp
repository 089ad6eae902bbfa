// A datagram of any content arriving at a window's socket, taken in by the window system's
// queue and dispatched to a procedure that ignores it: the layer's own checks. The window takes
// the messages of the WM_USER range from other processes, as a program allows its commands.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_scratch.h"
#include "fuzz/window_socket.h"
#include "platform/user32/user32.h"

namespace {

LRESULT IgnoreMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

struct Receiver {
  HWND window = nullptr;
  int sender = -1;
};

Receiver MakeReceiver() {
  SilenceDebugOutput();
  UseScratchRuntimeDirectory();
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = IgnoreMessage;
  windowClass.lpszClassName = "Velmora_Fuzz";
  RegisterClassExA(&windowClass);
  Receiver receiver;
  receiver.window = CreateWindowExA(0, "Velmora_Fuzz", "", WS_OVERLAPPED, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                    nullptr);
  if (receiver.window == nullptr) return receiver;
  for (UINT message = WM_USER; message < WM_USER + 0x200; ++message) {
    ChangeWindowMessageFilterEx(receiver.window, message, MSGFLT_ALLOW, nullptr);
  }
  ChangeWindowMessageFilterEx(receiver.window, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
  receiver.sender = ConnectToOnlyWindowSocket();
  return receiver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Receiver receiver = MakeReceiver();
  SendWindowInput(receiver.sender, receiver.window, data, size);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  return 0;
}
