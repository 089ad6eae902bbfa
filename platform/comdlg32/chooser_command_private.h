// Private to the common-dialog stand-in: which desktop file chooser runs and with which
// arguments, built from an OPENFILENAMEA.
//
// zenity (GTK) is preferred, kdialog (KDE) follows; each is looked up in the absolute folders of
// PATH. The pair at nFilterIndex (1-based; out of range means the first) goes first, because
// both choosers show their first filter; the others follow in order. Neither matches patterns
// without regard to case on its own in every setup, so every ASCII letter outside a bracket
// expression becomes a bracket of both cases (*.bms → *.[bB][mM][sS]) for both programs.
// Title and descriptions are the program's ANSI text (CP932) and go out as UTF-8.
#pragma once

#include <string>
#include <vector>

#include "platform/comdlg32/comdlg32.h"

struct FileFilter {
  std::string description;            // UTF-8
  std::vector<std::string> patterns;  // as given, without the ';' between them
};

struct ChooserCommand {
  std::string program;  // the full path found on PATH
  std::vector<std::string> arguments;
};

// The pairs of a double-zero-ended filter (null: none), the one at `index` first. A description
// without patterns after it ends the list.
std::vector<FileFilter> ParseFileFilter(LPCSTR filter, DWORD index);

std::string CaseInsensitivePattern(const std::string& pattern);

// The full path of `name` in the absolute folders of PATH, or "" when it is in none.
std::string FindProgramOnPath(const char* name);

// False, with one line on standard error that names the programs looked for, when there is no
// display (neither DISPLAY nor WAYLAND_DISPLAY is set) or neither program is on PATH.
bool BuildChooserCommand(const OPENFILENAMEA& dialog, ChooserCommand& command);
