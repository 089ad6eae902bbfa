// DebugLog and the names of DirectSound results.
#include "sound/debug_log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/dsound/dsound.h"
#include "platform/kernel32/kernel32.h"

namespace {

struct ResultName {
  HRESULT result;
  const char* line;
};

const ResultName kResultNames[] = {
    {DS_OK, "HRESULT->DS_OK\n"},
    {DSERR_ALLOCATED, "HRESULT->DSERR_ALLOCATED\n"},
    {DSERR_CONTROLUNAVAIL, "HRESULT->DSERR_CONTROLUNAVAIL\n"},
    {DSERR_INVALIDCALL, "HRESULT->DSERR_INVALIDCALL\n"},
    {DSERR_BADFORMAT, "HRESULT->DSERR_BADFORMAT\n"},
    {DSERR_UNINITIALIZED, "HRESULT->DSERR_UNINITIALIZED\n"},
    {DSERR_BUFFERTOOSMALL, "HRESULT->DSERR_BUFFERTOOSMALL\n"},
    {DSERR_DS8_REQUIRED, "HRESULT->DSERR_DS8_REQUIRED\n"},
    {DSERR_INVALIDPARAM, "HRESULT->DSERR_INVALIDPARAM\n"},
    {DSERR_UNSUPPORTED, "HRESULT->DSERR_UNSUPPORTED\n"},
    {DSERR_NOAGGREGATION, "HRESULT->DSERR_NOAGGREGATION\n"},
    {DSERR_OUTOFMEMORY, "HRESULT->DSERR_OUTOFMEMORY\n"},
};

// Per thread, so muting or recording a worker's load leaves other threads' lines alone. t_recorder
// and t_hold point to the innermost live object, and outer_ leads to the one around it.
thread_local bool t_muted = false;
thread_local DebugLogRecorder* t_recorder = nullptr;
thread_local DebugLogHold* t_hold = nullptr;

}  // namespace

// Remembers the earlier state, so the end of an inner mute leaves an outer one in force.
DebugLogMute::DebugLogMute() : wasMuted_(t_muted) { t_muted = true; }

DebugLogMute::~DebugLogMute() { t_muted = wasMuted_; }

DebugLogRecorder::DebugLogRecorder() : outer_(t_recorder) { t_recorder = this; }

DebugLogRecorder::~DebugLogRecorder() { t_recorder = outer_; }

DebugLogHold::DebugLogHold() : outer_(t_hold) { t_hold = this; }

DebugLogHold::~DebugLogHold() { t_hold = outer_; }

// The lines go to the log itself, past any other hold alive, as if written now.
void DebugLogHold::Write() {
  // While t_hold is set, DebugLog would append to a hold, perhaps to the very lines_ this loop
  // walks, so holds are set aside until the lines are out. A mute or recorder still applies to
  // them.
  DebugLogHold* const current = t_hold;
  t_hold = nullptr;
  for (const std::string& line : lines_) DebugLog("%s", line.c_str());
  lines_.clear();
  t_hold = current;
}

int DebugLog(const char* format, ...) {
  // Skips the formatting when neither the debugger nor a recorder would get the line; a hold gets
  // nothing then either.
  if (t_muted && t_recorder == nullptr) return 1;
  char line[kDebugLogLineChars + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The hold comes first: a held line reaches the recorder and the debugger only when Write sends
  // it through here again.
  if (t_hold != nullptr) {
    t_hold->lines_.emplace_back(line);
    return 1;
  }
  if (t_recorder != nullptr) t_recorder->lines_.emplace_back(line);
  if (!t_muted) OutputDebugStringA(line);
  return 1;
}

void LogDSResult(HRESULT result) {
  for (const ResultName& name : kResultNames) {
    if (name.result == result) {
      DebugLog("%s", name.line);
      return;
    }
  }
  DebugLog("HRESULT->UnknownError\n");
}
