// The lines of a chart text, read and classified in the same way by both passes of
// CBMS::Load, so that the counting pass sizes the event lists for exactly what the storing
// pass stores.
#pragma once

#include <cstddef>
#include <vector>

constexpr int kLastMeasureNumber = 999;  // channel lines have three decimal digits of measure

// A line ends at LF, at CR LF (the CR is not part of it) or at a zero byte, and drops a TAB
// and everything after it. The CR, LF and zero bytes after a line are skipped, so blank lines
// vanish. Only lines that can hold a command come out: at least 5 characters, '#' first.
// Lines have no length limit: a long channel line keeps every pair, and so its positions.
class ChartLineReader {
 public:
  ChartLineReader(const char* text, size_t size) : text_(text), size_(size) {}

  // The next command line, zero-terminated in a buffer that the caller may change until the
  // next call, and its length; null at the end of the text.
  char* Next(size_t& length);

 private:
  size_t LineEnd(size_t& contentEnd) const;

  const char* text_;
  size_t size_;
  size_t pos_ = 0;          // where the next line starts
  std::vector<char> line_;  // the current line and its NUL
};

// A channel line, #mmmcc:data: measure digits at 1-3, channel at 4-5, ':' at 6, data from 7.
struct ChannelLine {
  int nMeasure;  // with the load's measure offset added
  int nChannel;
  char* pszData;  // in the line's buffer, underscores removed
};

enum class LineKind {
  kHeader,          // tried as a # command
  kChannel,         // a channel line to count or store
  kIgnoredChannel,  // shaped like a channel line but unusable; never tried as a command
};

// Classifies a line from ChartLineReader, filling `channel` for kChannel. A channel line is
// ignored when its channel characters are not two decimal digits (no channel the chart takes
// has any other) or when its measure, offset, falls outside 0..999.
LineKind ClassifyLine(char* line, size_t length, int measureOffset, ChannelLine& channel);
