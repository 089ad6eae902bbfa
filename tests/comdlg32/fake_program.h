// A temporary folder of small shell scripts that stand in for the programs a test runs.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

class FakeProgramFolder {
 public:
  FakeProgramFolder() {
    char pattern[] = "/tmp/velmora-fake-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~FakeProgramFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  FakeProgramFolder(const FakeProgramFolder&) = delete;
  FakeProgramFolder& operator=(const FakeProgramFolder&) = delete;

  const std::string& path() const { return path_; }

  // Writes an executable `name` that runs `body` under /bin/sh; returns its path.
  std::string Add(const std::string& name, const std::string& body) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    chmod(file.c_str(), 0755);
    return file;
  }

 private:
  std::string path_;
};
