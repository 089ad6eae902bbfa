// ChartFileReader: a chart file read in pieces of whole lines, through one buffer that stays in
// the caches however large the chart: a piece is looked at while it is fresh, and the text is
// never held whole. The buffer grows only for a line longer than it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

// Small enough to stay in a processor's own cache while a piece is looked at, large enough
// that the reads are few.
constexpr size_t kChartPieceBytes = 128 * 1024;

class ChartFileReader {
 public:
  // Pieces of about `pieceBytes` (tests try small ones).
  explicit ChartFileReader(size_t pieceBytes = kChartPieceBytes) : pieceBytes_(pieceBytes) {}
  ~ChartFileReader();
  ChartFileReader(const ChartFileReader&) = delete;
  ChartFileReader& operator=(const ChartFileReader&) = delete;

  // False when the path names no regular file that can be opened, or one too large for a
  // chart. The file is read up to the size it has now; one that shrinks is read as far as it
  // goes.
  bool Open(const char* path);

  // The next piece of the text: whole lines, the last ending just after its '\n', or else the
  // end of the text; a NUL follows it. The piece lasts until the next call. Null once the text
  // has been read, or when memory runs out for a long line (Failed then tells).
  const char* Next(size_t& size);
  bool Failed() const { return failed_; }
  // Closes the file and frees the buffer once the text is no longer needed.
  void Close();

 private:
  void ReadMore();
  bool Grow();
  size_t PieceEnd();

  const size_t pieceBytes_;
  std::FILE* file_ = nullptr;
  size_t left_ = 0;  // bytes of the file not yet read
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;  // bytes of text the buffer holds, not counting room for the NUL
  size_t filled_ = 0;    // bytes read into the buffer
  size_t handedOut_ = 0; // bytes of the buffer handed out as the last piece
  char afterPiece_ = '\0';  // the byte that the NUL after the last piece covers
  bool failed_ = false;
};
