// FindFileWithExtensions: a name from a chart tried with the other extensions of its kind.
#include "platform/kernel32/file_names.h"

namespace {

bool Exists(const std::string& name) {
  std::string path;
  // The resolved path is dropped, so FindFileWithExtensions hands back a name as spelled, which
  // may still differ in case from the file on disk.
  return ResolveFileName(name.c_str(), path);
}

std::string Stem(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t separator = name.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: "a.b/kick" stays whole, while
  // "a.b/kick.wav" is cut to "a.b/kick".
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return name;
  return name.substr(0, dot);
}

}  // namespace

bool FindFileWithExtensions(const char* name, const char* const* extensions, std::size_t count, std::string& found) {
  const std::string named(name);
  if (named.empty()) return false;
  if (Exists(named)) {
    found = named;
    return true;
  }
  const std::string stem = Stem(named);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string candidate = stem + extensions[i];
    if (Exists(candidate)) {
      found = candidate;
      return true;
    }
  }
  return false;
}
