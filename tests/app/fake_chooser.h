// A fake desktop file chooser first on PATH for one test: a "zenity" script with the given
// shell body (print a path and exit 0 to choose it, exit 1 to cancel), with DISPLAY set so that
// the open dialog runs it. It counts its runs.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

class FakeChooser {
 public:
  explicit FakeChooser(const std::string& body) {
    const std::string script = dir_.path().string() + "/zenity";
    std::ofstream(script) << "#!/bin/sh\necho run >> '" << dir_.path().string() << "/runs'\n" << body << "\n";
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    setenv("PATH", (dir_.path().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
    if (std::getenv("DISPLAY") == nullptr) setenv("DISPLAY", ":velmora-test", 1);
  }
  FakeChooser(const FakeChooser&) = delete;
  FakeChooser& operator=(const FakeChooser&) = delete;

  int Runs() const {
    std::ifstream runs(dir_.path() / "runs");
    int count = 0;
    for (std::string line; std::getline(runs, line);) ++count;
    return count;
  }

 private:
  TempDir dir_;
};
