// The worker pool: every submitted run happens, a wait sees its work's runs finished, and a
// cancelling wait drops the runs that no worker has started.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel32/thread_pool.h"

namespace {

// Atomic, since one work submitted several times may run on several workers at once.
struct Counter {
  std::atomic<int> runs{0};
};

void CountRun(PTP_CALLBACK_INSTANCE, LPVOID context, PTP_WORK) { ++static_cast<Counter*>(context)->runs; }

// Holds every worker until opened, so that later runs stay queued.
struct Gate {
  // The mutex guards `open`; `waiting` is atomic because the test polls it without the lock.
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::atomic<int> waiting{0};
};

void WaitAtGate(PTP_CALLBACK_INSTANCE, LPVOID context, PTP_WORK) {
  Gate& gate = *static_cast<Gate*>(context);
  // Counted before blocking, so that a full count tells the test that each worker is taken.
  ++gate.waiting;
  std::unique_lock<std::mutex> lock(gate.mutex);
  // The condition covers a gate opened before this wait began, as well as spurious wakeups.
  gate.opened.wait(lock, [&gate] { return gate.open; });
}

TEST(ThreadPool, EverySubmittedRunHappensBeforeTheWaitReturns) {
  // Sized once and never grown, since the works keep pointers to the elements.
  std::vector<Counter> counters(64);
  std::vector<PTP_WORK> works;
  for (Counter& counter : counters) works.push_back(CreateThreadpoolWork(&CountRun, &counter, nullptr));
  for (int round = 0; round < 3; ++round) {
    for (PTP_WORK work : works) SubmitThreadpoolWork(work);
  }
  for (std::size_t i = 0; i < works.size(); ++i) {
    // FALSE lets queued runs happen, so the three rounds must show as exactly 3.
    WaitForThreadpoolWorkCallbacks(works[i], FALSE);
    EXPECT_EQ(counters[i].runs, 3) << "work " << i;
    CloseThreadpoolWork(works[i]);
  }
}

TEST(ThreadPool, CancellingWaitDropsQueuedRunsOnly) {
  Gate gate;
  const DWORD workers = ThreadpoolWorkerCount();
  ASSERT_GE(workers, 1u);
  PTP_WORK blocker = CreateThreadpoolWork(&WaitAtGate, &gate, nullptr);
  // One work submitted once per worker fills the pool, as no run ends while the gate is shut.
  for (DWORD i = 0; i < workers; ++i) SubmitThreadpoolWork(blocker);
  while (gate.waiting < static_cast<int>(workers)) std::this_thread::yield();
  Counter cancelled, kept;
  PTP_WORK dropped = CreateThreadpoolWork(&CountRun, &cancelled, nullptr);
  PTP_WORK waited = CreateThreadpoolWork(&CountRun, &kept, nullptr);
  SubmitThreadpoolWork(dropped);
  SubmitThreadpoolWork(waited);
  // This must come before the gate opens: with the workers held, the run is surely still queued
  // and can be dropped.
  WaitForThreadpoolWorkCallbacks(dropped, TRUE);
  {
    // Set under the mutex, or a worker between its check and its sleep could miss the
    // notification.
    std::lock_guard<std::mutex> lock(gate.mutex);
    gate.open = true;
  }
  gate.opened.notify_all();
  WaitForThreadpoolWorkCallbacks(waited, FALSE);
  EXPECT_EQ(cancelled.runs, 0);
  EXPECT_EQ(kept.runs, 1);
  for (PTP_WORK work : {blocker, dropped, waited}) CloseThreadpoolWork(work);
}

TEST(ThreadPool, RefusesWhatItCannotRun) {
  EXPECT_EQ(CreateThreadpoolWork(nullptr, nullptr, nullptr), nullptr);
  // Only the address is used, as a callback environment that is not null.
  int environment;
  EXPECT_EQ(CreateThreadpoolWork(&CountRun, nullptr, reinterpret_cast<PTP_CALLBACK_ENVIRON>(&environment)), nullptr);
}

}  // namespace
