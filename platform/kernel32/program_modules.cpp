// Program modules: dlopen by absolute paths made from the running program's own location.
#include "platform/kernel32/program_modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The folder holding the running program, or "" when the kernel does not say.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  const std::string program(path, static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? "" : program.substr(0, slash);
}

std::vector<std::string> ModuleFolders() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  return {folder, folder + "/" VELMORA_MODULE_FOLDER};
}

// dlerror's text for the failure just seen (there is one after any failed dlopen or dlsym).
std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "the loader gives no reason";
}

// The module, or null with *why saying what failed.
void* OpenModule(const char* fileName, std::string* why) {
  const std::vector<std::string> folders = ModuleFolders();
  if (folders.empty()) {
    *why = "the program's own folder is unknown (no /proc/self/exe)";
    return nullptr;
  }
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + fileName;
    if (access(path.c_str(), F_OK) != 0) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) *why = LoaderError();
    return module;
  }
  *why = std::string(fileName) + " is in neither " + folders[0] + " nor " + folders[1];
  return nullptr;
}

}  // namespace

void* FindProgramModuleEntry(const char* fileName, const char* entryName, const char* unavailable) {
  std::string why;
  void* entry = nullptr;
  if (void* module = OpenModule(fileName, &why)) {
    dlerror();
    entry = dlsym(module, entryName);
    if (entry == nullptr) why = LoaderError();
  }
  if (entry == nullptr) std::fprintf(stderr, "velmora: %s: %s\n", unavailable, why.c_str());
  return entry;
}
