/*
 * Starts child processes and hands out their pids as handles. A successful start moves the
 * ChildProgram into children_, where Running and Wait look it up by pid; Wait also drops it, so
 * each child's result can be collected once. SetEnv edits the list passed at each start, so call
 * it before starting the child it is meant for.
 */
#include "tests/app/program_run.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

extern char** environ;

ProgramRunner::ProgramRunner() {
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char pattern[] = "/tmp/velmora-run-XXXXXX";
  folder_ = mkdtemp(pattern);
  for (char** entry = environ; *entry != nullptr; ++entry) environment_.push_back(*entry);
  SetEnv("XDG_RUNTIME_DIR", folder_);
  SetEnv("SDL_VIDEODRIVER", "dummy");
  SetEnv("SDL_AUDIODRIVER", "dummy");
}

ProgramRunner::~ProgramRunner() {
  children_.clear();  // the copies end before the folder that holds their sockets goes
  std::error_code ignored;
  // The error_code overload reports a failed removal here instead of throwing from the destructor.
  std::filesystem::remove_all(folder_, ignored);
}

void ProgramRunner::SetEnv(const std::string& name, const std::string& value) {
  // With the "=" included, setting "SDL" leaves "SDL_VIDEODRIVER=dummy" alone.
  const std::string prefix = name + "=";
  environment_.erase(std::remove_if(environment_.begin(), environment_.end(),
                                    [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; }),
                     environment_.end());
  if (!value.empty()) environment_.push_back(prefix + value);
}

pid_t ProgramRunner::Start(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {VELMORA_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return StartProgram(argv);
}

pid_t ProgramRunner::StartProgram(const std::vector<std::string>& argv) {
  auto child = std::make_unique<ChildProgram>();
  if (!child->Start(argv, &environment_)) return -1;
  children_.push_back(std::move(child));
  return children_.back()->pid();
}

std::vector<std::unique_ptr<ChildProgram>>::iterator ProgramRunner::Find(pid_t child) {
  return std::find_if(children_.begin(), children_.end(),
                      [&](const std::unique_ptr<ChildProgram>& c) { return c->pid() == child; });
}

bool ProgramRunner::Running(pid_t child) {
  const auto it = Find(child);
  return it != children_.end() && (*it)->Running();
}

ProgramResult ProgramRunner::Wait(pid_t child, int timeoutMs) {
  const auto it = Find(child);
  // Also catches the -1 of a failed start, so Run needs no check.
  if (it == children_.end()) return {-1, ""};
  const ChildResult result = (*it)->Wait(timeoutMs);
  children_.erase(it);
  return {result.status, result.err, result.signal};
}
