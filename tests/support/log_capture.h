// Collects the debug log while a test runs: construct one, act, read text().
#pragma once

#include <string>

#include "platform/kernel32/kernel32.h"

class LogCapture {
 public:
  LogCapture() { SetDebugListener(&LogCapture::Append, this); }
  ~LogCapture() { SetDebugListener(nullptr, nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  static void Append(const char* text, void* self) { static_cast<LogCapture*>(self)->text_ += text; }
  std::string text_;
};
