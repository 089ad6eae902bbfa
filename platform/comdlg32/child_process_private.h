// Private to the common-dialog stand-in: a program run as a child process straight from an
// argument vector (no shell sees the arguments), whose standard output the parent reads through
// a pipe without blocking. Standard input is /dev/null; standard error is the parent's.
//
// Output is kept up to a limit the caller chooses; what comes beyond it is still read (so that
// the child never blocks on a full pipe) but dropped, and `outputOverflowed` says so.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

struct ChildProcess {
  pid_t pid = -1;
  int outputFd = -1;  // read end of the child's standard output, non-blocking; -1 once closed
  std::size_t outputLimitBytes = 0;
  std::string output;  // at most outputLimitBytes
  bool outputOverflowed = false;
  bool outputEnded = false;  // end of file seen (or the pipe failed)
};

// Starts `programPath` (a path, not looked up on PATH) with `arguments` as argv[1...]. False,
// with errno's message on standard error, when it cannot be started.
bool ChildStart(ChildProcess& child, const std::string& programPath, const std::vector<std::string>& arguments,
                std::size_t outputLimitBytes);

// Reads what the pipe holds now; true once the output has ended.
bool ChildReadOutput(ChildProcess& child);

// Asks the child to end (SIGTERM), as a closed dialog's chooser must.
void ChildStop(const ChildProcess& child);

// Closes the pipe and waits for the child to end. The exit status, or -1 when a signal ended it.
int ChildFinish(ChildProcess& child);
