// The lines of a chart text and their kinds. The counting pass of CBMS::Load reads the lines
// with ChartLineReader, piece by piece as ChartFileReader hands the text out, and classifies
// each with ClassifyLine; what the storing pass needs of them it keeps (KeptLines), so that
// both passes see exactly the same lines. The pieces are only read, so the encoding detector
// can be shown a piece after its lines.
#pragma once

#include <cstddef>
#include <cstdint>

// A line ends at LF, at CR LF (the CR is not part of it) or at a zero byte, and drops a TAB
// and everything after it. The CR, LF and zero bytes after a line are skipped, so blank lines
// vanish. Only lines that can hold a command come out: at least 5 characters, '#' first.
// Lines have no length limit: a long channel line keeps every pair, and so its positions.
class ChartLineReader {
 public:
  // The next piece of the text, of `size` bytes with a NUL after them; every piece but the last
  // ends at a line end. The lines come out as from the whole text: a line end's bytes that open
  // a piece are skipped, as they would be after the line before.
  void Begin(const char* piece, size_t size);

  // The next command line of the piece and its length, in the piece and not zero-terminated;
  // null at the end of the piece.
  const char* Next(size_t& length);
  // Whether the line that Next handed out holds an underscore; most lines hold none, and so
  // need no look for one.
  bool LineHasUnderscores() const { return underscores_; }
  // Whether a byte outside ASCII has come by in the piece: once Next has handed out the last
  // line, whether the piece holds one. The walk for line ends looks at every byte anyway.
  bool PieceHasNonAscii() const { return nonAscii_; }

 private:
  size_t LineEnd(size_t& contentEnd);
  void SkipLineEnds();

  const char* text_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;  // where the next line starts
  bool started_ = false;
  bool underscores_ = false;
  bool nonAscii_ = false;
};

// A channel line, #mmmcc:data: measure digits at 1-3, channel at 4-5, ':' at 6, data from 7.
struct ChannelLine {
  int nMeasure;  // with the load's measure offset added
  int nChannel;
  const char* pszData;  // in the line, not zero-terminated
  size_t nDataLength;
};

enum class LineKind {
  kHeader,          // tried as a # command
  kChannel,         // a channel line to count or store
  kIgnoredChannel,  // shaped like a channel line but unusable; never tried as a command
};

// Classifies a line from ChartLineReader of `length` characters, filling `channel` for
// kChannel. A channel line is ignored when its channel characters are not two decimal digits
// (no channel the chart takes has any other) or when its measure, offset, falls outside
// 0..999.
LineKind ClassifyLine(const char* line, size_t length, int measureOffset, ChannelLine& channel);
