// Finds the file that a Windows-style name means on a Linux file system. Every file that the
// system opens by a name from a chart or a dialog goes through here.
//
// Rules, per path component:
//   - `\` and `/` both separate components (a `\` that is the second byte of a two-byte
//     character of the ANSI code page, GetACP, does not);
//   - a component that exists as written is taken;
//   - otherwise the directory's entries are matched ASCII-case-insensitively, and a component
//     that is not valid UTF-8 is also tried converted to UTF-8 from the ANSI code page, then
//     from CP932;
//   - of several matches, one equal to the name byte for byte wins, then the smallest in byte
//     order.
// Absolute and relative names work as the OS takes them. A drive path, `X:\` or `X:/` and what
// follows, is a path of Wine's: `Z:` is the Unix root, another letter the folder that the link
// `$WINEPREFIX/dosdevices/x:` (default `~/.wine`) points to; the rest follows the rules above.
// A name that matches nothing resolves to nothing.
//
// Directory listings are cached and checked against the directory's change time on every use,
// so a chart that names 1,500 files in one folder lists that folder once.
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/windows_types.h"

// True and the path to open when `name` resolves to an existing file or directory.
bool ResolveFileName(const char* name, std::string& path);

// fopen for reading ("r" modes only) through the resolver; null when the name resolves to
// nothing or to anything but a regular file (a FIFO, a device or a directory), which is opened
// without waiting for a writer and closed again.
std::FILE* OpenFileForReading(const char* name, const char* mode = "rb");

// The size of a file opened for reading, in bytes, as it is now; false when it cannot be told.
bool GetOpenFileSize(std::FILE* file, std::uint64_t* sizeBytes);

// GetFullPathNameA, resolving: the absolute path of the file or directory that `name` resolves
// to, with no `.`, `..` or symbolic link in it. Returns the length copied (without the zero), the
// size needed (with the zero) when `size` bytes are too few, and 0 when the name resolves to
// nothing (Win32 also makes names absolute that name no file). `filePart`, when not null, points
// at the last component in `buffer`.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);

// What a file is and what it held when looked at: the file itself (device and inode) and its
// content as last written (size and modification time, to the nanosecond). A file saved again
// keeps its device and inode but not the rest; a file replaced by a rename is another inode.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t sizeBytes = 0;
  std::int64_t modifiedNs = 0;  // since the epoch
};

inline bool IsSameFile(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.inode == b.inode; }
inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return IsSameFile(a, b) && a.sizeBytes == b.sizeBytes && a.modifiedNs == b.modifiedNs;
}
inline bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }

// The identity of the file that `name` resolves to (through symbolic links, as opening it
// does); false when it resolves to nothing.
bool GetFileIdentity(const char* name, FileIdentity* identity);

// A file's identity, with when its status last changed (any write, truncation or change of its
// times moves that to the present, whatever the times are set to), and whether that lies far
// enough back that any change from now on shows as another time: what was made from the
// file's content after a settled snapshot, with the same snapshot taken again afterwards, is
// made from content nobody changed in between.
struct FileSnapshot {
  FileIdentity identity;
  std::int64_t changedNs = 0;  // since the epoch
  bool settled = false;
};
inline bool operator==(const FileSnapshot& a, const FileSnapshot& b) {
  return a.identity == b.identity && a.changedNs == b.changedNs;
}

// The snapshot of the file that `name` resolves to; false when it resolves to nothing.
bool GetFileSnapshot(const char* name, FileSnapshot* snapshot);

// `name` when it resolves; otherwise the first name made of `name`'s stem (all but the
// extension: from the last '.' after the last separator) and one of `extensions` (".ogg")
// that resolves, tried in order: charts name kick.wav and ship kick.ogg. False when none does.
bool FindFileWithExtensions(const char* name, const char* const* extensions, std::size_t count, std::string& found);

// Drops every cached listing.
void ResetFileNameCache();

// How many directory listings the resolver has read since the process started.
unsigned long FileNameListingCount();
