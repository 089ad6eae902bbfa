// The kept texts: header lines and the data of channel-02 lines and of lines stored from their
// text, copied with a NUL after them.
#include "chart/loader/kept_lines.h"

#include <cstring>

bool KeptLines::AddText(KeptKind kind, int measure, int channel, const char* text,
                        size_t length) {
  Head* head = static_cast<Head*>(spool_.Append(sizeof(Head) + Padded(length + 1)));
  if (head == nullptr) return false;
  *head = Head{kind, static_cast<uint8_t>(channel), static_cast<uint16_t>(measure), 0, length};
  char* copy = reinterpret_cast<char*>(head + 1);
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return true;
}

bool KeptLines::AddHeader(const char* line, size_t length) {
  return AddText(KeptKind::kHeader, 0, 0, line, length);
}

bool KeptLines::AddLength(int measure, const char* data, size_t length) {
  return AddText(KeptKind::kLength, measure, 0, data, length);
}

bool KeptLines::AddPairs(int measure, int channel, const char* data, size_t length) {
  return AddText(KeptKind::kPairs, measure, channel, data, length);
}

bool KeptLines::Reader::TakeText(size_t length, KeptLine& line) {
  line.nTextLength = length;
  line.pszText = static_cast<const char*>(spool_.Take(Padded(length + 1)));
  return true;
}
