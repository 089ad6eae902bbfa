// The process-wide worker pool behind the thread-pool calls: one queue of pending runs under
// one mutex; each work object counts its queued and running runs, which the waits watch.
#include "platform/kernel32/thread_pool.h"

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

struct TP_WORK {
  PTP_WORK_CALLBACK callback;
  LPVOID context;
  DWORD queued = 0;   // runs waiting in the queue
  DWORD running = 0;  // runs on a worker now
  DWORD waiters = 0;  // threads waiting for its runs to end
};

namespace {

DWORD ProcessorsInAffinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<DWORD>(std::max(1, CPU_COUNT(&set)));
}

class WorkerPool {
 public:
  WorkerPool() : size_(ProcessorsInAffinity()) {}
  ~WorkerPool();

  DWORD size() const { return size_; }
  void Submit(TP_WORK* work);
  void Wait(TP_WORK* work, bool cancelQueued);

 private:
  void StartLocked();
  void RunWorker();

  const DWORD size_;
  std::mutex mutex_;
  std::condition_variable pending_;   // a run was queued, or the pool stops
  std::condition_variable finished_;  // a run ended
  std::deque<TP_WORK*> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  pending_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Submit(TP_WORK* work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (threads_.empty()) StartLocked();
    queue_.push_back(work);
    ++work->queued;
  }
  pending_.notify_one();
}

void WorkerPool::Wait(TP_WORK* work, bool cancelQueued) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (cancelQueued && work->queued != 0) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), work), queue_.end());
    work->queued = 0;
  }
  ++work->waiters;
  finished_.wait(lock, [work] { return work->running == 0 && work->queued == 0; });
  --work->waiters;
}

// What the workers allocate (a sound's file, its decoded block) the loading thread frees. glibc
// would keep such blocks in the workers' own arenas once its moving mmap threshold has risen past
// their size, and there they fragment: resident memory grew by about 20 kB a chart on 15 workers.
// A fixed threshold keeps large blocks mapped, so each goes back to the system when freed. It
// lies above a keysound's size: each mapping and unmapping stops every other thread's page
// faults for its time, and with a mapping per keysound, eight workers loaded 1,000 keysounds in
// 2.5 times the time of one thread instead of in a third of it.
constexpr int kMappedBlockBytes = 1024 * 1024;
// Each worker's arena grows its heap by changing the mapping's protection, which stops the
// other threads' page faults as a new mapping does; growing by 4 MiB at a time instead of
// 128 KiB makes that rare. An arena keeps as much free at its top when it shrinks.
constexpr int kHeapGrowthBytes = 4 * 1024 * 1024;

void WorkerPool::StartLocked() {
  mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
  mallopt(M_TOP_PAD, kHeapGrowthBytes);
  threads_.reserve(size_);
  for (DWORD i = 0; i < size_; ++i) threads_.emplace_back(&WorkerPool::RunWorker, this);
}

// Queued runs left at exit are dropped: nobody waits for them any more.
void WorkerPool::RunWorker() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    pending_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    TP_WORK* work = queue_.front();
    queue_.pop_front();
    --work->queued;
    ++work->running;
    lock.unlock();
    work->callback(nullptr, work->context, work);
    lock.lock();
    --work->running;
    // Waking a thread costs more than many a run; only a waiter for this work has cause to wake.
    if (work->waiters != 0) finished_.notify_all();
  }
}

WorkerPool& Pool() {
  static WorkerPool pool;
  return pool;
}

}  // namespace

PTP_WORK CreateThreadpoolWork(PTP_WORK_CALLBACK callback, LPVOID context, PTP_CALLBACK_ENVIRON environment) {
  if (callback == nullptr || environment != nullptr) return nullptr;
  return new (std::nothrow) TP_WORK{callback, context};
}

void SubmitThreadpoolWork(PTP_WORK work) {
  if (work != nullptr) Pool().Submit(work);
}

void WaitForThreadpoolWorkCallbacks(PTP_WORK work, BOOL fCancelPendingCallbacks) {
  if (work != nullptr) Pool().Wait(work, fCancelPendingCallbacks != 0);
}

void CloseThreadpoolWork(PTP_WORK work) {
  if (work == nullptr) return;
  Pool().Wait(work, true);
  delete work;
}

DWORD ThreadpoolWorkerCount() { return Pool().size(); }
