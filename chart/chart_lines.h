// The lines of a chart text and their kinds. The counting pass of CBMS::Load reads the lines
// with ChartLineReader, which ends each command line in place, classifies each with
// ClassifyLine and keeps what it found (where the line starts, its kind, the masks of its
// pairs); the storing pass goes back to the kept lines without reading or classifying them
// anew, so that the counting pass sizes the event lists for exactly what the storing pass
// stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

// A line ends at LF, at CR LF (the CR is not part of it) or at a zero byte, and drops a TAB
// and everything after it. The CR, LF and zero bytes after a line are skipped, so blank lines
// vanish. Only lines that can hold a command come out: at least 5 characters, '#' first.
// Lines have no length limit: a long channel line keeps every pair, and so its positions.
class ChartLineReader {
 public:
  // text holds `size` bytes and a NUL after them. The reader writes a NUL after each line it
  // hands out, so the text no longer reads as the same lines once a line has come out.
  ChartLineReader(char* text, size_t size) : text_(text), size_(size) {}

  // The next command line, zero-terminated in place, and its length; null at the end of the
  // text. The caller may change the line's bytes but not lengthen it.
  char* Next(size_t& length);

 private:
  size_t LineEnd(size_t& contentEnd) const;

  char* text_;
  size_t size_;
  size_t pos_ = 0;  // where the next line starts
};

// A channel line, #mmmcc:data: measure digits at 1-3, channel at 4-5, ':' at 6, data from 7.
struct ChannelLine {
  int nMeasure;  // with the load's measure offset added
  int nChannel;
  char* pszData;  // in the line's buffer
  size_t nDataLength;
};

// Which pairs of the channel lines hold events, found by the counting pass and read back by the
// storing pass, so that the pairs are tested once: for each line whose events are stored, in
// file order, one mask per run of 64 pairs, bit k for pair k of the run. A deque grows without
// copying or leaving freed blocks behind, so the masks cost no more memory than they fill.
class EventMasks {
 public:
  size_t Size() const { return masks_.size(); }
  void Add(uint64_t mask) { masks_.push_back(mask); }
  void Truncate(size_t size) { masks_.resize(size); }
  // The next mask in the order they were added; 0 past the last.
  uint64_t Next() { return next_ < masks_.size() ? masks_[next_++] : 0; }

 private:
  std::deque<uint64_t> masks_;
  size_t next_ = 0;
};

enum class LineKind {
  kHeader,          // tried as a # command
  kChannel,         // a channel line to count or store
  kIgnoredChannel,  // shaped like a channel line but unusable; never tried as a command
};

// Classifies a line from ChartLineReader of `length` characters, filling `channel` for
// kChannel. A channel line is ignored when its channel characters are not two decimal digits
// (no channel the chart takes has any other) or when its measure, offset, falls outside
// 0..999. The counting pass removes the underscores of a channel line's data (see
// RemoveUnderscores), which leaves a line that classifies as before.
LineKind ClassifyLine(char* line, size_t length, int measureOffset, ChannelLine& channel);
