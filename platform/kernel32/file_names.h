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
// Absolute and relative names work as the OS takes them. A name that matches nothing resolves
// to nothing.
//
// Directory listings are cached and checked against the directory's change time on every use,
// so a chart that names 1,500 files in one folder lists that folder once.
// Thread-safe.
#pragma once

#include <cstdio>
#include <string>

// True and the path to open when `name` resolves to an existing file or directory.
bool ResolveFileName(const char* name, std::string& path);

// fopen for reading through the resolver; null when the name resolves to nothing.
std::FILE* OpenFileForReading(const char* name, const char* mode = "rb");

// Drops every cached listing.
void ResetFileNameCache();

// How many directory listings the resolver has read since the process started.
unsigned long FileNameListingCount();
