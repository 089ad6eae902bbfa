// The file name resolver: Windows-style separators, case-insensitive matching and names in
// the ANSI code page, with a cache of directory listings.
#include "platform/kernel32/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <cstdlib>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding.h"

namespace {

struct Listing {
  timespec changed;  // st_mtim of the directory when it was listed
  ino_t inode;
  std::vector<std::string> entries;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, Listing> g_cache;
unsigned long g_listingCount = 0;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Splits at `\` and `/`, stepping over whole characters: a UTF-8 sequence where there is one,
// else a pair of the ANSI code page, whose second byte may be 0x5C without being a separator.
std::vector<std::string> SplitComponents(const std::string& name) {
  const UINT codePage = GetACP();
  std::vector<std::string> parts;
  std::string current;
  const auto* s = reinterpret_cast<const unsigned char*>(name.data());
  for (size_t i = 0; i < name.size();) {
    size_t n = Utf8SequenceLength(s + i, name.size() - i);
    if (n == 0) n = (IsDoubleByteLead(codePage, s[i]) && i + 1 < name.size()) ? 2 : 1;
    if (n == 1 && (s[i] == '\\' || s[i] == '/')) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.append(name, i, n);
    }
    i += n;
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

bool ReadListing(const std::string& dir, Listing& listing) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  listing.entries.clear();
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      listing.entries.emplace_back(e->d_name);
    }
  }
  closedir(d);
  std::sort(listing.entries.begin(), listing.entries.end());
  ++g_listingCount;
  return true;
}

// The entries of `dir`, from the cache while the directory is unchanged. Caller holds the lock.
const std::vector<std::string>* ListDirectory(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  Listing& listing = g_cache[dir];
  const bool fresh = listing.inode == st.st_ino && listing.changed.tv_sec == st.st_mtim.tv_sec &&
                     listing.changed.tv_nsec == st.st_mtim.tv_nsec;
  if (!fresh) {
    if (!ReadListing(dir, listing)) {
      g_cache.erase(dir);
      return nullptr;
    }
    listing.changed = st.st_mtim;
    listing.inode = st.st_ino;
  }
  return &listing.entries;
}

// The UTF-8 names that `component` may mean: itself, and when it is no UTF-8, its reading in
// the ANSI code page, then in CP932, the encoding of most charts, should the chart's own
// encoding have been misjudged.
std::vector<std::string> CandidateNames(const std::string& component) {
  std::vector<std::string> wanted{component};
  if (IsValidUtf8(component.data(), component.size())) return wanted;
  std::string converted;
  for (const UINT codePage : {GetACP(), kCodePageJapanese}) {
    if (CodePageToUtf8(codePage, component.data(), component.size(), InvalidBytes::kFail,
                       converted) &&
        std::find(wanted.begin(), wanted.end(), converted) == wanted.end()) {
      wanted.push_back(converted);
    }
  }
  return wanted;
}

// The entry of `dir` that `component` means, or false. Entries come sorted, so the first
// case-insensitive match is the smallest.
bool MatchComponent(const std::string& dir, const std::string& component, std::string& found) {
  const std::vector<std::string> wanted = CandidateNames(component);

  std::lock_guard<std::mutex> lock(g_cacheMutex);
  const std::vector<std::string>* entries = ListDirectory(dir);
  if (entries == nullptr) return false;
  for (const std::string& w : wanted) {
    if (std::binary_search(entries->begin(), entries->end(), w)) {
      found = w;
      return true;
    }
  }
  for (const std::string& entry : *entries) {
    for (const std::string& w : wanted) {
      if (EqualsIgnoringAsciiCase(entry, w)) {
        found = entry;
        return true;
      }
    }
  }
  return false;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// X:\ or X:/ and what follows: a path as Windows programs under Wine give it.
bool IsDrivePath(const std::string& name) {
  const char letter = static_cast<char>(name[0] | 0x20);
  return name.size() >= 3 && letter >= 'a' && letter <= 'z' && name[1] == ':' && IsSeparator(name[2]);
}

// Where Wine keeps a drive: Z: is the Unix root, as Wine sets it up; the others are the links
// in the prefix's dosdevices folder ($WINEPREFIX, else ~/.wine), named in lower case ("c:").
std::string DriveFolder(char letter) {
  const char lower = static_cast<char>(letter | 0x20);
  if (lower == 'z') return "/";
  const char* prefix = std::getenv("WINEPREFIX");
  std::string folder;
  if (prefix != nullptr && prefix[0] != '\0') {
    folder = prefix;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return "";
    folder = std::string(home) + "/.wine";
  }
  return folder + "/dosdevices/" + lower + ":";
}

std::string Join(const std::string& dir, const std::string& component) {
  if (dir.empty()) return component;
  if (dir == "/") return "/" + component;
  return dir + "/" + component;
}

}  // namespace

bool ResolveFileName(const char* name, std::string& path) {
  if (name == nullptr || name[0] == '\0') return false;
  const std::string text(name);
  if (Exists(text)) {
    path = text;
    return true;
  }
  std::string resolved;
  std::string rest = text;
  if (IsDrivePath(text)) {
    resolved = DriveFolder(text[0]);
    if (resolved.empty()) return false;
    rest = text.substr(3);
  } else if (IsSeparator(text[0])) {
    resolved = "/";
  }
  for (const std::string& component : SplitComponents(rest)) {
    const std::string direct = Join(resolved, component);
    if (component == "." || component == ".." || Exists(direct)) {
      resolved = direct;
      continue;
    }
    std::string found;
    if (!MatchComponent(resolved.empty() ? "." : resolved, component, found)) return false;
    resolved = Join(resolved, found);
  }
  if (resolved.empty() || !Exists(resolved)) return false;
  path = resolved;
  return true;
}

namespace {

// Opened without waiting, since a FIFO or a device that a chart names (a pack can carry a FIFO)
// would block open or the reads for ever, then refused unless it is a regular file, whose
// reads never wait for a writer; they block again from there on.
std::FILE* OpenRegularFile(const char* path, const char* mode) {
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat st;
  std::FILE* file = nullptr;
  if (fstat(descriptor, &st) == 0 && S_ISREG(st.st_mode) && fcntl(descriptor, F_SETFL, O_RDONLY) == 0) {
    file = fdopen(descriptor, mode);
  }
  if (file == nullptr) close(descriptor);
  return file;
}

constexpr std::int64_t kSettleNs = 10'000'000;

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  identity.sizeBytes = static_cast<std::uint64_t>(st.st_size);
  identity.modifiedNs = Nanoseconds(st.st_mtim);
  return identity;
}

// A name that exists as written resolves to itself: one stat then.
bool StatResolved(const char* name, struct stat* st) {
  if (name != nullptr && name[0] != '\0' && stat(name, st) == 0) return true;
  std::string path;
  return ResolveFileName(name, path) && stat(path.c_str(), st) == 0;
}

}  // namespace

// A name that opens as written is what the resolver would choose first; trying it before any
// lookup saves a stat for every file that a chart names exactly.
std::FILE* OpenFileForReading(const char* name, const char* mode) {
  if (name == nullptr || name[0] == '\0' || mode == nullptr || mode[0] != 'r') return nullptr;
  if (std::FILE* file = OpenRegularFile(name, mode)) return file;
  std::string path;
  if (!ResolveFileName(name, path)) return nullptr;
  return OpenRegularFile(path.c_str(), mode);
}

bool GetOpenFileSize(std::FILE* file, std::uint64_t* sizeBytes) {
  struct stat st;
  if (file == nullptr || sizeBytes == nullptr || fstat(fileno(file), &st) != 0 || st.st_size < 0) return false;
  *sizeBytes = static_cast<std::uint64_t>(st.st_size);
  return true;
}

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart) {
  std::string path;
  if (!ResolveFileName(name, path)) return 0;
  char absolute[PATH_MAX];
  if (realpath(path.c_str(), absolute) == nullptr) return 0;
  const std::size_t length = std::strlen(absolute);
  if (buffer == nullptr || length >= size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, absolute, length + 1);
  if (filePart != nullptr) *filePart = std::strrchr(buffer, '/') + 1;
  return static_cast<DWORD>(length);
}

bool GetFileIdentity(const char* name, FileIdentity* identity) {
  struct stat st;
  if (identity == nullptr || !StatResolved(name, &st)) return false;
  *identity = IdentityOf(st);
  return true;
}

// The kernel stamps a change with its coarse clock, so a change after a reading of that clock
// has a stamp at least that reading; the margin covers small steps of the clock.
bool GetFileSnapshot(const char* name, FileSnapshot* snapshot) {
  struct stat st;
  if (snapshot == nullptr || !StatResolved(name, &st)) return false;
  snapshot->identity = IdentityOf(st);
  snapshot->changedNs = Nanoseconds(st.st_ctim);
  timespec now = {};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  snapshot->settled = snapshot->changedNs + kSettleNs <= Nanoseconds(now);
  return true;
}

void ResetFileNameCache() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache.clear();
}

unsigned long FileNameListingCount() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  return g_listingCount;
}
