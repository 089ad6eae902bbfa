// Stand-in for the kernel32 thread pool: work objects whose callbacks run on one process-wide
// pool of worker threads, one thread for each processor the process may run on (its affinity
// mask, so a process pinned to one core gets one thread).
//
//   CreateThreadpoolWork            a work object for a callback and its context; the callback
//                                   environment must be null (there is only the one pool)
//   SubmitThreadpoolWork            queues one run of the callback; runs start in the order
//                                   they were queued
//   WaitForThreadpoolWorkCallbacks  returns once no run of the work is running; runs still
//                                   queued are cancelled when fCancelPendingCallbacks is set,
//                                   else waited for as well
//   CloseThreadpoolWork             cancels the queued runs, waits for a running one, frees
//                                   the object (Windows frees it later instead of waiting)
//
// Extension of this layer (not Win32):
//   ThreadpoolWorkerCount           how many threads the pool has (at least 1)
//
// The threads start with the first submission and are joined when the process exits normally.
// All calls are thread-safe; a work object is closed by one thread, once.
#pragma once

#include "platform/windows_types.h"

struct TP_WORK;
typedef TP_WORK* PTP_WORK;
struct TP_CALLBACK_INSTANCE;
typedef TP_CALLBACK_INSTANCE* PTP_CALLBACK_INSTANCE;
struct TP_CALLBACK_ENVIRON;
typedef TP_CALLBACK_ENVIRON* PTP_CALLBACK_ENVIRON;
// The instance passed to a callback is always null: none of its calls are provided.
typedef void (*PTP_WORK_CALLBACK)(PTP_CALLBACK_INSTANCE instance, LPVOID context, PTP_WORK work);

// Null when the callback is null, the environment is not, or memory runs out.
PTP_WORK CreateThreadpoolWork(PTP_WORK_CALLBACK callback, LPVOID context, PTP_CALLBACK_ENVIRON environment);
void SubmitThreadpoolWork(PTP_WORK work);
void WaitForThreadpoolWorkCallbacks(PTP_WORK work, BOOL fCancelPendingCallbacks);
void CloseThreadpoolWork(PTP_WORK work);

DWORD ThreadpoolWorkerCount();
