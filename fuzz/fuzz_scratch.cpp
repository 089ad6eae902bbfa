/*
 * Keeps one scratch folder per process, made by the first call that needs it and deleted with its
 * contents at normal exit; a failure to make the folder or write a file aborts.
 */
#include "fuzz/fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/kernel32/kernel32.h"

namespace {

std::string MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
  if (mkdtemp(&pattern[0]) == nullptr) {
    std::perror("velmora fuzz: scratch folder");
    std::abort();
  }
  return pattern;
}

struct Folder {
  std::string path = MakeFolder();
  ~Folder() {
    // With an error code remove_all reports failure without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

void DropDebugLine(const char*, void*) {}

}  // namespace

const std::string& ScratchFolder() {
  static const Folder folder;
  return folder.path;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchFolder() + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // fclose is checked too, since buffered bytes may fail to be written only then.
  if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
    std::perror("velmora fuzz: scratch file");
    std::abort();
  }
  return path;
}

void SilenceDebugOutput() { SetDebugListener(DropDebugLine, nullptr); }
