// The debug log: one printf-style line at a time to the debugger channel. Every subsystem
// writes its failures here; each line starts with the class and method that writes it and
// ends in "\n".
#pragma once

#include <string>
#include <vector>

#include "platform/windows_types.h"

// Longest line that is written; the rest is cut off (its "\n" may be lost with it).
constexpr int kDebugLogLineChars = 259;

// Always returns 1. Writes nothing on a thread where a DebugLogMute is alive.
int DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "HRESULT->" and the DirectSound name of the result, or "UnknownError".
void LogDSResult(HRESULT result);

// Silences DebugLog on the thread that makes it, for its lifetime; a recorder alive there still
// keeps the lines: a load made ahead on another thread, whose lines the loading thread writes
// when it takes the load.
class DebugLogMute {
 public:
  DebugLogMute();
  ~DebugLogMute();
  DebugLogMute(const DebugLogMute&) = delete;
  DebugLogMute& operator=(const DebugLogMute&) = delete;

 private:
  bool wasMuted_;
};

// Keeps each line that DebugLog writes on the thread that makes it, for its lifetime: the lines
// of a load whose sound is shared, which a slot that takes the sound logs again.
class DebugLogRecorder {
 public:
  DebugLogRecorder();
  ~DebugLogRecorder();
  DebugLogRecorder(const DebugLogRecorder&) = delete;
  DebugLogRecorder& operator=(const DebugLogRecorder&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  friend int DebugLog(const char* format, ...);
  DebugLogRecorder* outer_;
  std::vector<std::string> lines_;
};

// Holds the lines DebugLog writes on the thread that makes it, for its lifetime, instead of
// writing (or recording) them: an attempt whose failure a later one makes moot (a sound file
// that is no WAV but loads as Ogg) leaves no line. Write sends the held lines to the log, in
// order, past any other hold alive; what is not written is dropped with the hold.
class DebugLogHold {
 public:
  DebugLogHold();
  ~DebugLogHold();
  DebugLogHold(const DebugLogHold&) = delete;
  DebugLogHold& operator=(const DebugLogHold&) = delete;

  void Write();

 private:
  friend int DebugLog(const char* format, ...);
  DebugLogHold* outer_;
  std::vector<std::string> lines_;
};
