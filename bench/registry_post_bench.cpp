// 100,000 messages from one process to another: posted with PostMessageA to a window of this
// process and taken with GetMessageA, as a ratio to the same number of bare 32-byte send/recv
// pairs over a Unix datagram socket, measured first in the same run. The sender is a forked
// child in both.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/ns_per_iteration.h"
#include "platform/user32/user32.h"
#include "tests/support/plain_window_class.h"

namespace {

constexpr int kMessages = 100000;
constexpr char kClassName[] = "Velmora_PostBench";
constexpr unsigned kPatienceSeconds = 60;

double g_sendRecvNs = 0;  // set by the baseline, which runs first

// Runs `send()` in a forked child, which ends with its result as the exit status.
template <typename Send>
pid_t Fork(Send send) {
  const pid_t child = fork();
  if (child == 0) _exit(send() ? 0 : 1);
  return child;
}

bool ChildSucceeded(pid_t child) {
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BareSendRecv(benchmark::State& state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, fds) != 0) return state.SkipWithError("no socket pair");
  bool ok = true;
  g_sendRecvNs = NsPerIteration(state, [&] {
    const pid_t child = Fork([&] {
      const std::uint64_t datagram[4] = {};
      for (int i = 0; i < kMessages; ++i) {
        if (send(fds[0], datagram, sizeof datagram, 0) != sizeof datagram) return false;
      }
      return true;
    });
    std::uint64_t datagram[4];
    for (int i = 0; i < kMessages; ++i) ok = recv(fds[1], datagram, sizeof datagram, 0) == sizeof datagram && ok;
    ok = ChildSucceeded(child) && ok;
  });
  close(fds[0]);
  close(fds[1]);
  if (!ok) state.SkipWithError("a datagram was lost");
}

HWND MakeWindow() {
  RegisterPlainWindowClass(kClassName);
  return CreateWindowExA(0, kClassName, "bench", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

void PostAcrossProcesses(benchmark::State& state) {
  const std::string runtime = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()));
  std::filesystem::create_directory(runtime);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  HWND window = MakeWindow();
  bool ok = window != nullptr;
  const double ns = NsPerIteration(state, [&] {
    // The child finds the window as another copy would, through the registry.
    const pid_t child = Fork([] {
      const HWND target = FindWindowA(kClassName, nullptr);
      for (int i = 0; i < kMessages; ++i) {
        if (!PostMessageA(target, WM_USER, static_cast<WPARAM>(i), 0)) return false;
      }
      return true;
    });
    MSG message;
    alarm(kPatienceSeconds);  // a sender that failed would leave GetMessageA waiting for ever
    for (int i = 0; i < kMessages; ++i) {
      ok = GetMessageA(&message, window, 0, 0) > 0 && message.wParam == static_cast<WPARAM>(i) && ok;
    }
    alarm(0);
    ok = ChildSucceeded(child) && ok;
  });
  DestroyWindow(window);
  std::filesystem::remove_all(runtime);
  if (!ok) return state.SkipWithError("a message was lost or came out of order");
  state.counters["ratio_to_send_recv"] = g_sendRecvNs > 0 ? ns / g_sendRecvNs : 0.0;
}

BENCHMARK(BareSendRecv)->Unit(benchmark::kMillisecond);
BENCHMARK(PostAcrossProcesses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
