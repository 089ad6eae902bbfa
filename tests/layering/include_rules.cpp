#include "tests/layering/include_rules.h"

#include <fstream>
#include <set>
#include <sstream>

#include "tests/layering/platform_use_rules.h"

namespace fs = std::filesystem;

namespace {

// Used in two ways: to pick the files under the system rule and to recognise system headers. A
// system folder left out here would go unchecked, and platform code could include from it.
const std::set<std::string> kSystemFolders = {"app", "chart", "common", "playback", "sound", "video"};
const char kPlatformFolder[] = "platform";

// Names are compared whole, so the C spellings such as string.h are refused in system code. A
// newer standard's header has to be added before system code can use it.
const std::set<std::string> kStandardHeaders = {
    "algorithm", "any", "array", "atomic", "bitset", "cassert", "cctype", "cerrno", "cfenv", "cfloat",
    "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "complex", "condition_variable",
    "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar",
    "cwchar", "cwctype", "deque", "exception", "execution", "filesystem", "forward_list", "fstream",
    "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator",
    "limits", "list", "locale", "map", "memory", "memory_resource", "mutex", "new", "numeric", "optional",
    "ostream", "queue", "random", "ratio", "regex", "scoped_allocator", "set", "shared_mutex", "sstream",
    "stack", "stdexcept", "streambuf", "string", "string_view", "system_error", "thread", "tuple",
    "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray",
    "variant", "vector"};

// The test for empty comes first because begin() of an empty path must not be dereferenced.
std::string TopFolder(const fs::path& path) { return path.empty() ? std::string() : path.begin()->string(); }

bool IsSystemHeader(const fs::path& header) { return kSystemFolders.count(TopFolder(header)) != 0; }

// platform/windows_types.h, or platform/<component>/<name>.h whose name lacks _private.
bool IsPlatformPublicHeader(const fs::path& header) {
  if (TopFolder(header) != kPlatformFolder || header.extension() != ".h") return false;
  // platform/dsound/dsound.h has three parts; platform/handle_table_private.h has two and is
  // refused as it is not windows_types.h.
  const std::vector<fs::path> parts(header.begin(), header.end());
  if (parts.size() == 2) return parts[1] == "windows_types.h";
  const std::string stem = header.stem().string();
  const std::string suffix = "_private";
  // The length is compared first: for a shorter stem the subtraction would wrap around and compare
  // would throw.
  const bool isPrivate = stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0;
  return parts.size() == 3 && !isPrivate;
}

// A quoted include as a path from the top: a bare name or a path that starts with . or .. is
// next to the file; any other path is from the top, as the tree writes them.
fs::path ResolveQuoted(const fs::path& file, const std::string& written) {
  const fs::path path(written);
  const std::string top = TopFolder(path);
  const bool nextToFile = !path.has_parent_path() || top == "." || top == "..";
  // Normalising matters for the layer: "../../sound/debug_log.h" in platform/winmm/mmio.cpp
  // becomes sound/debug_log.h. Left as joined, its first folder would be platform and the include
  // would pass.
  return (nextToFile ? file.parent_path() / path : path).lexically_normal();
}

// SDL's, libsndfile's and libsoxr's headers, however the include spells the path.
bool NamesOutsideLibrary(const fs::path& header) {
  const std::string name = header.filename().string();
  // rfind from position 0 tests for a prefix, so SDL_mixer.h counts as well as SDL.h.
  return name.rfind("SDL", 0) == 0 || name.rfind("sndfile.", 0) == 0 || name == "soxr.h";
}

// The system's folders from the bottom up: a folder includes none above it. Chart, sound and
// video lie side by side above common; playback above them; the shell (app) on top.
int FloorOf(const std::string& folder) {
  if (folder == "common") return 0;
  if (folder == "playback") return 2;
  if (folder == "app") return 3;
  return 1;
}

// Folders on one floor may include each other except that sound and video include no chart.
bool IncludesUp(const std::string& from, const std::string& to) {
  if (FloorOf(to) != FloorOf(from)) return FloorOf(to) > FloorOf(from);
  return to == "chart" && from != "chart";
}

// Why a system file may not include this, or "" when it may.
std::string SystemRefusal(const fs::path& file, bool angled, const fs::path& header) {
  if (NamesOutsideLibrary(header)) return "an outside library's header";
  if (angled) return kStandardHeaders.count(header.string()) != 0 ? "" : "a library outside the standard one";
  if (IsSystemHeader(header) && IncludesUp(TopFolder(file), TopFolder(header))) return "a header of a folder above";
  if (IsSystemHeader(header) || IsPlatformPublicHeader(header) || header == "xacodec/xacodec.h") return "";
  if (TopFolder(header) == kPlatformFolder) return "a platform header that is not public";
  return "a header outside the system and the platform's public headers";
}

std::string PlatformRefusal(bool angled, const fs::path& header) {
  // Angled includes pass, which is how platform code reaches SDL and the other outside libraries.
  return !angled && IsSystemHeader(header) ? "a system header in platform code" : "";
}

// An #include line's opening character (< or ") and the name between it and its closer.
bool ParseInclude(const std::string& line, char& opener, std::string& name) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return false;
  at = line.find_first_not_of(" \t", at + 1);
  const std::string keyword = "include";
  if (at == std::string::npos || line.compare(at, keyword.size(), keyword) != 0) return false;
  at = line.find_first_not_of(" \t", at + keyword.size());
  if (at == std::string::npos || (line[at] != '<' && line[at] != '"')) return false;
  opener = line[at];
  const std::size_t end = line.find(opener == '<' ? '>' : '"', at + 1);
  if (end == std::string::npos) return false;
  name = line.substr(at + 1, end - at - 1);
  return true;
}

bool IsSourceFile(const fs::path& path) { return path.extension() == ".h" || path.extension() == ".cpp"; }

}  // namespace

std::vector<IncludeViolation> CheckIncludes(const fs::path& file, const std::string& text) {
  const std::string top = TopFolder(file);
  const bool system = kSystemFolders.count(top) != 0;
  if (!system && top != kPlatformFolder) return {};
  std::vector<IncludeViolation> found;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    char opener = 0;
    std::string name;
    if (!ParseInclude(line, opener, name)) continue;
    const bool angled = opener == '<';
    const fs::path header = angled ? fs::path(name) : ResolveQuoted(file, name);
    const std::string reason = system ? SystemRefusal(file, angled, header) : PlatformRefusal(angled, header);
    if (!reason.empty()) found.push_back({file.generic_string(), number, name + ": " + reason});
  }
  return found;
}

std::vector<IncludeViolation> CheckTree(const fs::path& top) {
  std::vector<std::string> folders(kSystemFolders.begin(), kSystemFolders.end());
  folders.push_back(kPlatformFolder);
  std::vector<IncludeViolation> found;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(top / folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top / folder)) {
      if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const fs::path file = entry.path().lexically_relative(top);
      for (const std::vector<IncludeViolation>& more : {CheckIncludes(file, text.str()), CheckPlatformUse(file, text.str())}) {
        found.insert(found.end(), more.begin(), more.end());
      }
    }
  }
  return found;
}
