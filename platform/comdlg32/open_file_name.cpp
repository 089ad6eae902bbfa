// GetOpenFileNameA: the chooser runs as a child process while the window system's modal loop
// dispatches posted messages; its standard output is the chosen path. A quit request made
// meanwhile ends the chooser, and the dialog gives FALSE as for a cancel.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/comdlg32/child_process_private.h"
#include "platform/comdlg32/chooser_command_private.h"
#include "platform/comdlg32/comdlg32.h"
#include "platform/user32/user32_control.h"

namespace {

// Both choosers answer a cancel with exit status 1 and print nothing.
constexpr int kChooserCancelled = 1;

// Why the last GetOpenFileNameA gave FALSE; set by every call. The thread's own, as in Win32.
thread_local DWORD t_lastError = 0;

BOOL Fail(DWORD error) {
  t_lastError = error;
  return FALSE;
}

// The chooser, and the error boxes it shows itself, are another program's windows: a topmost
// owner would cover them, so it steps down while the chooser runs.
class OwnerStepsDown {
 public:
  explicit OwnerStepsDown(HWND owner)
      : owner_(owner), topmost_(owner != nullptr && (GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) {
    if (topmost_) SetWindowPos(owner_, HWND_NOTOPMOST, 0, 0, 0, 0, kOrderOnly);
  }
  ~OwnerStepsDown() {
    if (topmost_) SetWindowPos(owner_, HWND_TOPMOST, 0, 0, 0, 0, kOrderOnly);
  }
  OwnerStepsDown(const OwnerStepsDown&) = delete;
  OwnerStepsDown& operator=(const OwnerStepsDown&) = delete;

 private:
  static constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  HWND owner_;
  bool topmost_;
};

bool ChildOutputEnded(void* child) { return ChildReadOutput(*static_cast<ChildProcess*>(child)); }

// The chooser ends the path with a newline, which is not part of it.
std::string ChosenPath(const ChildProcess& child) {
  std::string path = child.output;
  if (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

BOOL Deliver(OPENFILENAMEA& dialog, const ChildProcess& child, int status, const std::string& program) {
  const std::string path = ChosenPath(child);
  if (status == kChooserCancelled || (status == 0 && path.empty())) return Fail(0);
  if (status != 0) {
    std::fprintf(stderr, "velmora: the file chooser %s failed (exit status %d)\n", program.c_str(), status);
    return Fail(CDERR_INITIALIZATION);
  }
  if (child.outputOverflowed || path.size() >= dialog.nMaxFile) return Fail(FNERR_BUFFERTOOSMALL);
  std::memcpy(dialog.lpstrFile, path.c_str(), path.size() + 1);
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
  t_lastError = 0;
  if (dialog == nullptr || dialog->lStructSize != sizeof(OPENFILENAMEA)) return Fail(CDERR_STRUCTSIZE);
  if (dialog->lpstrFile == nullptr || dialog->nMaxFile == 0) return Fail(FNERR_BUFFERTOOSMALL);
  ChooserCommand command;
  if (!BuildChooserCommand(*dialog, command)) return Fail(CDERR_INITIALIZATION);
  // A path that fills the buffer, zero included, comes with its newline: nMaxFile bytes in all.
  ChildProcess child;
  if (!ChildStart(child, command.program, command.arguments, dialog->nMaxFile)) return Fail(CDERR_INITIALIZATION);
  int status;
  bool answered;
  {
    const OwnerStepsDown below(dialog->hwndOwner);
    answered = UserRunModalLoop(ChildOutputEnded, &child, child.outputFd);
    // A quit request closes the dialog as a cancel does: the program is ending.
    if (!answered) ChildStop(child);
    status = ChildFinish(child);
  }
  return answered ? Deliver(*dialog, child, status, command.program) : Fail(0);
}

DWORD CommDlgExtendedError() { return t_lastError; }
