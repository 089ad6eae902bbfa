// Reading and classifying the lines of a chart text.
#include "chart/chart_lines.h"

#include <cstdint>
#include <cstring>

#include "chart/text_helpers.h"

namespace {

bool IsLineBreakByte(char c) { return c == '\r' || c == '\n' || c == '\0'; }

const char* FindByte(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(to - from)));
}

}  // namespace

// Where the line at pos_ ends (its LF or zero byte, or the end of the text), and in
// contentEnd where its kept bytes end.
size_t ChartLineReader::LineEnd(size_t& contentEnd) const {
  const char* start = text_ + pos_;
  const char* end = text_ + size_;
  const char* lf = FindByte(start, end, '\n');
  if (lf != nullptr) end = lf;
  const char* zero = FindByte(start, end, '\0');
  const bool endsAtLf = lf != nullptr && zero == nullptr;
  if (zero != nullptr) end = zero;
  const char* content = end;
  if (endsAtLf && content > start && content[-1] == '\r') --content;
  const char* tab = FindByte(start, content, '\t');
  if (tab != nullptr) content = tab;
  contentEnd = static_cast<size_t>(content - text_);
  return static_cast<size_t>(end - text_);
}

char* ChartLineReader::Next(size_t& length) {
  while (pos_ < size_) {
    size_t contentEnd;
    const size_t end = LineEnd(contentEnd);
    const size_t start = pos_;
    pos_ = end;
    while (pos_ < size_ && IsLineBreakByte(text_[pos_])) ++pos_;
    length = contentEnd - start;
    if (length < 5 || text_[start] != '#') continue;
    text_[contentEnd] = '\0';
    return text_ + start;
  }
  return nullptr;
}

LineKind ClassifyLine(char* line, size_t length, int measureOffset, ChannelLine& channel) {
  const int measure = length >= 7 && line[6] == ':' ? ParseMeasureNumber(line + 1) : -1;
  if (measure < 0) return LineKind::kHeader;
  if (!IsDecDigit(line[4]) || !IsDecDigit(line[5])) return LineKind::kIgnoredChannel;
  const int64_t shifted = int64_t{measure} + measureOffset;
  if (shifted < 0 || shifted > kLastMeasureNumber) return LineKind::kIgnoredChannel;
  channel.nMeasure = static_cast<int>(shifted);
  channel.nChannel = (line[4] - '0') * 16 + (line[5] - '0');
  channel.pszData = line + 7;
  channel.nDataLength = length - 7;
  return LineKind::kChannel;
}
