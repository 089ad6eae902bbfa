// Runs the real velmora binary as a child with an environment of the test's choosing, its own
// runtime directory, and standard error captured; every child is waited for, and killed when it
// outlives its time.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_program.h"

struct ProgramResult {
  int status;  // exit status; -1 when killed or not started
  std::string errors;  // standard error
  int signal = 0;  // the signal that ended it (SIGKILL when it outlived its time), else 0
};

class ProgramRunner {
 public:
  ProgramRunner();  // a fresh XDG_RUNTIME_DIR; SDL's dummy video and audio drivers
  ~ProgramRunner();  // kills and reaps whatever still runs
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  // Replaces (or, with an empty value, removes) a variable of the children's environment.
  void SetEnv(const std::string& name, const std::string& value);
  // Starts the binary with these arguments; -1 when it cannot be started.
  pid_t Start(const std::vector<std::string>& arguments);
  // Starts another program (argv[0] looked up on PATH) in the children's environment.
  pid_t StartProgram(const std::vector<std::string>& argv);
  // Whether the child still runs; one that has ended stays for Wait to report.
  bool Running(pid_t child);
  // Waits up to timeoutMs for the child; kills it after that (status -1).
  ProgramResult Wait(pid_t child, int timeoutMs);
  ProgramResult Run(const std::vector<std::string>& arguments, int timeoutMs = 10000) {
    return Wait(Start(arguments), timeoutMs);
  }
  ProgramResult RunProgram(const std::vector<std::string>& argv, int timeoutMs = 10000) {
    return Wait(StartProgram(argv), timeoutMs);
  }
  const std::string& folder() const { return folder_; }

 private:
  std::vector<std::unique_ptr<ChildProgram>>::iterator Find(pid_t child);

  std::string folder_;
  std::vector<std::string> environment_;
  std::vector<std::unique_ptr<ChildProgram>> children_;
};
