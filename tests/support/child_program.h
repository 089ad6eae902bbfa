// Child programs for tests and benchmarks: started from an argument vector (no shell), their
// standard output and standard error kept in unnamed in-memory files, so that neither stream can
// fill up and stall the child and no scratch file needs a name; waited for to their end, or up
// to a time limit after which they are killed. Standard input is /dev/null, and every signal
// starts at its default action and unblocked, whatever the test's own settings.
// A ChildProgram is used from one thread at a time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct ChildResult {
  int status = -1;  // exit status; -1 when it did not start or a signal ended it
  int signal = 0;   // the signal that ended it (SIGKILL when it outlived its time), else 0
  std::string out;  // standard output
  std::string err;  // standard error
};

class ChildProgram {
 public:
  ChildProgram() = default;
  ~ChildProgram();  // kills (SIGKILL) and reaps a child that still runs
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Starts argv[0] (a path, or a name searched on this process's PATH) with `argv`, in
  // `environment` (NAME=value entries) or, when null, in this process's environment. Once per
  // object; false when the program could not be started.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>* environment = nullptr);
  pid_t pid() const { return pid_; }  // -1 until started
  // Whether the child still runs; one that has ended is reaped and its result kept for Wait.
  bool Running();
  // Waits for the child's end.
  ChildResult Wait();
  // Waits up to timeoutMs for the child's end, then kills it with SIGKILL.
  ChildResult Wait(int timeoutMs);

 private:
  bool Reap(int waitOptions);

  pid_t pid_ = -1;
  int outFd_ = -1;  // the in-memory files the child writes to, ours to close
  int errFd_ = -1;
  bool reaped_ = false;
  int status_ = -1;  // set when reaped, as in ChildResult
  int signal_ = 0;
};

// Runs the program to its end in this process's environment.
ChildResult RunChild(const std::vector<std::string>& argv);

// The program's standard output without its final newlines; empty when it could not start or
// did not exit with status 0.
std::string ProgramOutput(const std::vector<std::string>& argv);

// Whether an executable named `name` lies in a folder of PATH.
bool HaveProgram(const std::string& name);

// What a running child is doing, read from /proc, polled every 10 ms for up to timeoutMs;
// false when that time passes or the child is gone. Tests wait on these, never on a sleep.
// Whether the child catches `signal` (its SigCgt mask): a signal sent before that would end it
// the default way.
bool CatchesSignalWithin(pid_t pid, int signal, int timeoutMs);
// Whether the child has read `bytes` or more through its reading calls (rchar).
bool HasReadWithin(pid_t pid, std::uint64_t bytes, int timeoutMs);
