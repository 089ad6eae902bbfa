// A temporary folder of small shell scripts that stand in for the programs a test runs, and
// environment variables set for one test.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class FakeProgramFolder {
 public:
  FakeProgramFolder() {
    char pattern[] = "/tmp/velmora-fake-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~FakeProgramFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FakeProgramFolder(const FakeProgramFolder&) = delete;
  FakeProgramFolder& operator=(const FakeProgramFolder&) = delete;

  const std::string& path() const { return path_; }

  // Writes an executable `name` that runs `body` under /bin/sh, with the system's own PATH
  // (tests point PATH at this folder alone); returns its path.
  std::string Add(const std::string& name, const std::string& body) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body << "\n";
    chmod(file.c_str(), 0755);
    return file;
  }

 private:
  std::string path_;
};

// Sets (or, with null, unsets) variables; the old values come back at the end of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
      Set(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Set(it->name, it->wasSet ? it->value.c_str() : nullptr);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  struct Saved {
    const char* name;
    bool wasSet;
    std::string value;
  };
  static void Set(const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<Saved> saved_;
};
