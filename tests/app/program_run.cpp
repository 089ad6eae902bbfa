#include "tests/app/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {
constexpr int kPollMs = 10;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
}  // namespace

ProgramRunner::ProgramRunner() {
  char pattern[] = "/tmp/velmora-run-XXXXXX";
  folder_ = mkdtemp(pattern);
  for (char** entry = environ; *entry != nullptr; ++entry) environment_.push_back(*entry);
  SetEnv("XDG_RUNTIME_DIR", folder_);
  SetEnv("SDL_VIDEODRIVER", "dummy");
  SetEnv("SDL_AUDIODRIVER", "dummy");
}

ProgramRunner::~ProgramRunner() {
  for (const Child& child : children_) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void ProgramRunner::SetEnv(const std::string& name, const std::string& value) {
  const std::string prefix = name + "=";
  environment_.erase(std::remove_if(environment_.begin(), environment_.end(),
                                    [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; }),
                     environment_.end());
  if (!value.empty()) environment_.push_back(prefix + value);
}

pid_t ProgramRunner::Start(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {VELMORA_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<char*> env;
  for (std::string& e : environment_) env.push_back(e.data());
  env.push_back(nullptr);
  const std::string errors = folder_ + "/stderr-" + std::to_string(started_++);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = -1;
  const int failed = posix_spawn(&child, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  children_.push_back(Child{child, errors});
  return child;
}

ProgramResult ProgramRunner::Wait(pid_t child, int timeoutMs) {
  const auto it = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.pid == child; });
  if (it == children_.end()) return {-1, ""};
  const std::string errorsFile = it->errorsFile;
  int status = 0;
  pid_t done = 0;
  for (int waited = 0; (done = waitpid(child, &status, WNOHANG)) == 0 && waited < timeoutMs; waited += kPollMs) {
    usleep(kPollMs * 1000);
  }
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  children_.erase(it);
  return {done != 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errorsFile)};
}
