// ChartFileReader: a chart file read in pieces of whole lines. The pieces come through one
// buffer that stays in the caches however large the chart is: a piece is looked at while it is
// fresh, and the text is never held whole. The buffer grows only for a line longer than it. A
// large chart is read through a view of the file instead (platform/kernel32/file_view.h), whose
// pieces are not copied: on such a chart the copy is a tenth of the load.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/kernel32/file_view.h"

// Small enough to stay in a processor's own cache while a piece is looked at, large enough
// that the reads are few.
constexpr size_t kChartPieceBytes = 128 * 1024;
// Charts from this size on are read through a view when one can be made. For smaller ones,
// making the view costs more than copying the text saves: at 1 MiB it is still slower.
constexpr size_t kViewedChartBytes = 4 * 1024 * 1024;

class ChartFileReader {
 public:
  // Pieces of about `pieceBytes`, through a view from `viewedBytes` on (tests try small ones).
  explicit ChartFileReader(size_t pieceBytes = kChartPieceBytes,
                           size_t viewedBytes = kViewedChartBytes)
      : pieceBytes_(pieceBytes), viewedBytes_(viewedBytes) {}
  ~ChartFileReader();
  ChartFileReader(const ChartFileReader&) = delete;
  ChartFileReader& operator=(const ChartFileReader&) = delete;

  // False when the path names no regular file that can be opened, or one too large for a
  // chart. The file is read up to the size it has now; one that shrinks is read as far as it
  // goes.
  bool Open(const char* path);

  // The next piece of the text: whole lines, the last ending just after its '\n', or else the
  // end of the text. The piece lasts until the next call. After the piece that ends the text
  // comes a NUL; after any other piece, a byte that can be read. Null once the text has been
  // read, or when memory runs out for a long line (Failed then tells).
  const char* Next(size_t& size);
  // Whether the pieces come from a view of the file.
  bool Viewed() const { return view_.Data() != nullptr; }
  bool Failed() const { return failed_; }
  // Closes the file and its view and frees the buffer once the text is no longer needed.
  void Close();

 private:
  void ReadMore();
  bool Grow();
  size_t PieceEnd();
  const char* NextViewed(size_t& size);
  bool OpenForReads(size_t offset);
  void LeaveBrokenView();
  const char* CopyRest(const char* rest, size_t size);

  const size_t pieceBytes_;
  const size_t viewedBytes_;
  std::string path_;
  FileView view_;
  const char* viewAt_ = nullptr;  // where the next piece of the view starts
  std::FILE* file_ = nullptr;
  size_t left_ = 0;  // bytes of the file not yet read, or of the view not yet handed out
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;  // bytes of text the buffer holds, not counting room for the NUL
  size_t filled_ = 0;    // bytes read into the buffer
  size_t handedOut_ = 0; // bytes of the buffer handed out as the last piece
  char afterPiece_ = '\0';  // the byte that the NUL after the last piece covers
  bool failed_ = false;
};
