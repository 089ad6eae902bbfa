// An output written under a temporary name beside its final place and renamed there only when
// complete, so that a failed or interrupted render never leaves something that looks finished.
// The temporary name is hidden and marked: ".NAME.partial-XXXXXX" in the same folder, so the
// rename stays on one file system and is atomic.
#pragma once

#include <string>

class TempOutput {
 public:
  enum class Kind { kFile, kDirectory };

  TempOutput() = default;
  ~TempOutput();  // removes the temporary unless committed
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  // Creates the temporary file or folder for `finalPath`; false with *error set. A directory
  // may replace only an empty one: an existing folder with files in it is refused.
  bool Create(const std::string& finalPath, Kind kind, std::string* error);
  // Renames the temporary into place; false with *error set (the temporary is then removed).
  bool Commit(std::string* error);
  // Removes the temporary and everything in it.
  void Abandon();

  const std::string& path() const { return tempPath_; }
  const std::string& finalPath() const { return finalPath_; }
  // The file descriptor of a temporary file (open for writing), -1 for a folder; the caller
  // may take it over.
  int fd() const { return fd_; }
  int ReleaseFd();

 private:
  std::string finalPath_;
  std::string tempPath_;
  Kind kind_ = Kind::kFile;
  int fd_ = -1;
  bool pending_ = false;
};

// "PATH: reason" from errno, for error lines.
std::string PathError(const std::string& path, int errorNumber);
