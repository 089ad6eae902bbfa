// The process clock in its real and virtual modes, and Sleep on top of it.
#include "platform/kernel32/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/kernel32/kernel32.h"

namespace {

// Read from the audio thread as well as the main thread, hence atomics.
std::atomic<bool> g_virtual{false};
std::atomic<std::uint32_t> g_virtualNowMs{0};
std::atomic<std::uint32_t> g_msPerRead{0};

std::int64_t RealNowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::uint32_t RealNowMs() {
  return static_cast<std::uint32_t>(RealNowUs() / 1000);  // wraps at 2^32 like the multimedia timer
}

void RealSleep(DWORD milliseconds) {
  timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

std::uint32_t PlatformClockNowMs() {
  if (!g_virtual.load()) return RealNowMs();
  return g_virtualNowMs.fetch_add(g_msPerRead.load());
}

std::int64_t PlatformClockNowUs() {
  if (!g_virtual.load()) return RealNowUs();
  return static_cast<std::int64_t>(g_virtualNowMs.load()) * 1000;
}

void PlatformClockUseVirtual(std::uint32_t startMs, std::uint32_t msPerRead) {
  g_virtualNowMs.store(startMs);
  g_msPerRead.store(msPerRead);
  g_virtual.store(true);
}

void PlatformClockUseReal() { g_virtual.store(false); }

bool PlatformClockIsVirtual() { return g_virtual.load(); }

void PlatformClockAdvance(std::uint32_t ms) {
  if (g_virtual.load()) g_virtualNowMs.fetch_add(ms);
}

void Sleep(DWORD milliseconds) {
  if (g_virtual.load()) {
    g_virtualNowMs.fetch_add(milliseconds);
    return;
  }
  RealSleep(milliseconds);
}
