// 100,000 messages posted with PostMessageA to a window of this process and then taken with
// PeekMessageA and dispatched, as a ratio to the same number of bare 32-byte send/recv pairs
// over a Unix datagram socket pair, measured first in the same run.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "bench/ns_per_iteration.h"
#include "platform/user32/user32.h"
#include "tests/support/plain_window_class.h"

namespace {

constexpr int kMessages = 100000;
constexpr char kClassName[] = "Velmora_QueueBench";

double g_sendRecvNs = 0;  // set by the baseline, which runs first
int g_dispatched = 0;

void BareSendRecv(benchmark::State& state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, fds) != 0) return state.SkipWithError("no socket pair");
  bool ok = true;
  g_sendRecvNs = NsPerIteration(state, [&] {
    std::uint64_t datagram[4] = {};
    for (int i = 0; i < kMessages; ++i) {
      datagram[0] = static_cast<std::uint64_t>(i);
      ok = send(fds[0], datagram, sizeof datagram, 0) == sizeof datagram && ok;
      ok = recv(fds[1], datagram, sizeof datagram, 0) == sizeof datagram && ok;
    }
  });
  close(fds[0]);
  close(fds[1]);
  if (!ok) state.SkipWithError("a datagram was lost");
}

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) ++g_dispatched;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow() {
  RegisterPlainWindowClass(kClassName, Procedure);
  return CreateWindowExA(0, kClassName, "bench", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

void PostAndTake(benchmark::State& state) {
  const HWND window = MakeWindow();
  if (window == nullptr) return state.SkipWithError("no window");
  bool ok = true;
  const double ns = NsPerIteration(state, [&] {
    g_dispatched = 0;
    for (int i = 0; i < kMessages; ++i) ok = PostMessageA(window, WM_USER, static_cast<WPARAM>(i), 0) && ok;
    MSG message;
    for (int i = 0; i < kMessages; ++i) {
      ok = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.wParam == static_cast<WPARAM>(i) && ok;
      DispatchMessageA(&message);
    }
    ok = g_dispatched == kMessages && ok;
  });
  DestroyWindow(window);
  if (!ok) return state.SkipWithError("a message was lost or came out of order");
  state.counters["ratio_to_send_recv"] = g_sendRecvNs > 0 ? ns / g_sendRecvNs : 0.0;
}

BENCHMARK(BareSendRecv)->Unit(benchmark::kMillisecond);
BENCHMARK(PostAndTake)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
