// Window titles: kept as the program's ANSI bytes (CP932), shown by the backend as UTF-8.
#include <algorithm>
#include <cstring>

#include "platform/kernel32/text_encoding.h"
#include "platform/user32/backend_private.h"
#include "platform/user32/window_private.h"

// Stores a title in its window's record as given and converts it only on the way to the backend,
// so reading it back yields the original bytes.
int CopyWindowString(const std::string& text, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Counts bytes, not characters: size 5 takes at most 4, which may split a two-byte character.
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

void ShowWindowTitle(WindowRecord& record) {
  std::string utf8;
  Cp932ToUtf8(record.title.data(), record.title.size(), InvalidBytes::kReplace, utf8);
  Backend().setTitle(record, utf8.c_str());
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  // Null clears the title.
  record->title = text != nullptr ? text : "";
  ShowWindowTitle(*record);
  return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  const WindowRecord* record = FindWindowRecord(window);
  // For an unknown window the buffer is left untouched.
  return record != nullptr ? CopyWindowString(record->title, text, size) : 0;
}
