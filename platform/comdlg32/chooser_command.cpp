// The chooser program and its arguments: PATH lookup, filter pairs, case-blind patterns, and
// the command lines of zenity and kdialog.
#include "platform/comdlg32/chooser_command_private.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel32/text_encoding.h"

namespace {

// What execvp searches when PATH is unset.
constexpr const char* kDefaultPath = "/bin:/usr/bin";

std::string AnsiToUtf8(const char* text) { return AnsiTextToUtf8(text, std::strlen(text)); }

std::vector<std::string> SplitPatterns(const char* list) {
  std::vector<std::string> patterns;
  for (const char* p = list; *p != '\0';) {
    const std::size_t length = std::strcspn(p, ";");
    std::string pattern(p, length);
    pattern.erase(0, pattern.find_first_not_of(' '));
    pattern.erase(pattern.find_last_not_of(' ') + 1);
    if (!pattern.empty()) patterns.push_back(pattern);
    p += length;
    if (*p == ';') ++p;
  }
  return patterns;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string JoinedCaseInsensitive(const std::vector<std::string>& patterns) {
  std::string joined;
  for (const std::string& pattern : patterns) {
    if (!joined.empty()) joined += ' ';
    joined += CaseInsensitivePattern(pattern);
  }
  return joined;
}

// zenity ends a filter's name at its first '|' and takes the rest as patterns, so a name such
// as "BMS(*.bms|*.bme)" would lose its tail and add stray patterns.
std::string ZenityFilterName(std::string description) {
  std::replace(description.begin(), description.end(), '|', '/');
  return description;
}

// zenity --file-selection [--title=T] [--file-filter=DESC | P1 P2]...
std::vector<std::string> ZenityArguments(const OPENFILENAMEA& dialog) {
  std::vector<std::string> arguments = {"--file-selection"};
  if (dialog.lpstrTitle != nullptr) arguments.push_back("--title=" + AnsiToUtf8(dialog.lpstrTitle));
  for (const FileFilter& filter : ParseFileFilter(dialog.lpstrFilter, dialog.nFilterIndex)) {
    arguments.push_back("--file-filter=" + ZenityFilterName(filter.description) + " | " +
                        JoinedCaseInsensitive(filter.patterns));
  }
  return arguments;
}

// kdialog [--title T] --getopenfilename . ["DESC (P1 P2)\nDESC2 (P3)"]
std::vector<std::string> KdialogArguments(const OPENFILENAMEA& dialog) {
  std::vector<std::string> arguments;
  if (dialog.lpstrTitle != nullptr) arguments.insert(arguments.end(), {"--title", AnsiToUtf8(dialog.lpstrTitle)});
  arguments.insert(arguments.end(), {"--getopenfilename", "."});
  std::string filters;
  for (const FileFilter& filter : ParseFileFilter(dialog.lpstrFilter, dialog.nFilterIndex)) {
    if (!filters.empty()) filters += '\n';
    filters += filter.description + " (" + JoinedCaseInsensitive(filter.patterns) + ")";
  }
  if (!filters.empty()) arguments.push_back(filters);
  return arguments;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool HasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The choosers, in the order they are looked for.
const struct {
  const char* name;
  std::vector<std::string> (*arguments)(const OPENFILENAMEA& dialog);
} kChoosers[] = {
    {"zenity", ZenityArguments},
    {"kdialog", KdialogArguments},
};

}  // namespace

std::vector<FileFilter> ParseFileFilter(LPCSTR filter, DWORD index) {
  std::vector<FileFilter> filters;
  for (const char* p = filter; p != nullptr && *p != '\0';) {
    const char* patterns = p + std::strlen(p) + 1;
    if (*patterns == '\0') break;
    filters.push_back(FileFilter{AnsiToUtf8(p), SplitPatterns(patterns)});
    p = patterns + std::strlen(patterns) + 1;
  }
  if (index >= 2 && index <= filters.size()) {
    std::rotate(filters.begin(), filters.begin() + (index - 1), filters.begin() + index);
  }
  return filters;
}

std::string CaseInsensitivePattern(const std::string& pattern) {
  std::string result;
  bool inBracket = false;
  for (char c : pattern) {
    if (!inBracket && IsAsciiLetter(c)) {
      result += {'[', static_cast<char>(c | 0x20), static_cast<char>(c & ~0x20), ']'};
      continue;
    }
    if (c == '[') inBracket = true;
    if (c == ']') inBracket = false;
    result += c;
  }
  return result;
}

// Empty and relative folders of PATH are skipped: they name the current folder, and the
// chooser must not depend on where the program was started.
std::string FindProgramOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) path = kDefaultPath;
  for (const char* p = path;; ++p) {
    const std::size_t length = std::strcspn(p, ":");
    const std::string folder(p, length);
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && folder[0] == '/' && IsExecutableFile(candidate)) return candidate;
    p += length;
    if (*p == '\0') return "";
  }
}

bool BuildChooserCommand(const OPENFILENAMEA& dialog, ChooserCommand& command) {
  if (!HasDisplay()) {
    std::fputs("velmora: no file chooser: neither DISPLAY nor WAYLAND_DISPLAY is set, so zenity or kdialog "
               "cannot show\n",
               stderr);
    return false;
  }
  for (const auto& chooser : kChoosers) {
    command.program = FindProgramOnPath(chooser.name);
    if (command.program.empty()) continue;
    command.arguments = chooser.arguments(dialog);
    return true;
  }
  std::fputs("velmora: no file chooser: neither zenity nor kdialog is on PATH\n", stderr);
  return false;
}
