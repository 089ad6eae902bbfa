// Console control events from signals: the signal handler only writes the signal's number to a
// pipe (all it may safely do); the queue's thread reads it and runs the handlers.
#include "platform/kernel32/console_control.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

std::vector<PHANDLER_ROUTINE> g_handlers;  // oldest first; the delivering thread only
int g_pipe[2] = {-1, -1};                  // made once, with the first handler
// Signals written but not yet read. Set in the handler, read by any thread: a lock-free
// atomic is both safe in a handler and free of races between threads.
std::atomic<bool> g_undelivered{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler may not take a lock");

DWORD EventOf(int signal) {
  if (signal == SIGINT) return CTRL_C_EVENT;
  return signal == SIGHUP ? CTRL_CLOSE_EVENT : CTRL_SHUTDOWN_EVENT;
}

void EndAsTheSignalWould(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void OnSignal(int signal) {
  if (g_undelivered.exchange(true)) EndAsTheSignalWould(signal);
  const unsigned char number = static_cast<unsigned char>(signal);
  const ssize_t ignored = write(g_pipe[1], &number, 1);
  static_cast<void>(ignored);
}

bool CatchSignals() {
  if (g_pipe[0] >= 0) return true;
  if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
  return true;
}

void Deliver(int signal) {
  for (auto handler = g_handlers.rbegin(); handler != g_handlers.rend(); ++handler) {
    if ((*handler)(EventOf(signal))) return;
  }
  EndAsTheSignalWould(signal);
}

}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  if (handler == nullptr) return FALSE;
  if (add) {
    if (!CatchSignals()) return FALSE;
    g_handlers.push_back(handler);
    return TRUE;
  }
  const auto found = std::find(g_handlers.rbegin(), g_handlers.rend(), handler);
  if (found == g_handlers.rend()) return FALSE;
  g_handlers.erase(std::next(found).base());
  return TRUE;
}

int ConsoleCtrlEventDescriptor() { return g_pipe[0]; }

void DeliverConsoleCtrlEvents() {
  if (g_pipe[0] < 0) return;
  unsigned char number;
  while (read(g_pipe[0], &number, 1) == 1) {
    g_undelivered.store(false);
    Deliver(number);
  }
}

BOOL ConsoleCtrlEventWaiting() { return g_undelivered.load(std::memory_order_relaxed) ? TRUE : FALSE; }
