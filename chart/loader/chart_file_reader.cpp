// Reading a chart file piece by piece. Through the buffer, each read fills it, the piece handed
// out ends at the last line end in it, and the bytes after that begin the next piece. Through a
// view, a piece is a stretch of the view that ends at a line end, and only the rest of the text
// after the last such piece is copied, to have a NUL after it.
#include "chart/loader/chart_file_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "platform/kernel32/file_names.h"

namespace {

// Event counts are int32 and every event takes two bytes, so any chart up to this size fits.
constexpr std::uintmax_t kMaxChartBytes = std::numeric_limits<int32_t>::max() - 1;

// The size of the open file, asked before it is read so that no more is read than it holds;
// false when it cannot be told or is too large.
bool SizeOfOpenFile(std::FILE* file, size_t& size) {
  std::uint64_t bytes;
  if (!GetOpenFileSize(file, &bytes) || bytes > kMaxChartBytes) return false;
  size = static_cast<size_t>(bytes);
  return true;
}

// The last '\n' of the `size` bytes at `bytes`, or null; a piece's last line is short, so the
// search from the end is too.
const char* LastLineEnd(const char* bytes, size_t size) {
  const size_t at = std::string_view(bytes, size).rfind('\n');
  return at == std::string_view::npos ? nullptr : bytes + at;
}

// The reads go straight into the buffer, without a copy through the stream's own.
std::FILE* OpenUnbuffered(const char* path) {
  std::FILE* file = OpenFileForReading(path, "rb");
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

}  // namespace

ChartFileReader::~ChartFileReader() { Close(); }

void ChartFileReader::Close() {
  view_.Close();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  buffer_.reset();
}

// The file is opened before anything is asked of it (OpenFileForReading takes regular files
// only), so that a path is looked up once, by the open.
bool ChartFileReader::Open(const char* path) {
  file_ = OpenUnbuffered(path);
  if (file_ == nullptr) return false;
  if (!SizeOfOpenFile(file_, left_)) {
    Close();
    return false;
  }
  path_ = path;
  // No other program can change the file's size while the view is held.
  if (left_ >= viewedBytes_ && view_.Open(path)) {
    std::fclose(file_);
    file_ = nullptr;
    left_ = std::min(left_, view_.Size());
    viewAt_ = view_.Data();
    return true;
  }
  return OpenForReads(0);
}

// Reads from `offset` on through the buffer, with the file Open opened, or opened again: either
// way it has been read from nowhere yet.
bool ChartFileReader::OpenForReads(size_t offset) {
  if (file_ == nullptr) file_ = OpenUnbuffered(path_.c_str());
  if (file_ == nullptr) return false;
  if (offset > 0 && std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  capacity_ = std::min(pieceBytes_, left_);
  buffer_.reset(new (std::nothrow) char[capacity_ + 1]);
  return buffer_ != nullptr;
}

// Another program is about to write the file: the rest is read from the file, as it is by then,
// and the view goes before the kernel takes the lease back (and the view's pages with it).
void ChartFileReader::LeaveBrokenView() {
  const size_t offset = static_cast<size_t>(viewAt_ - view_.Data());
  view_.Close();
  viewAt_ = nullptr;
  if (!OpenForReads(offset)) left_ = 0;
}

// Fills the buffer as far as the file goes.
void ChartFileReader::ReadMore() {
  const size_t wanted = std::min(capacity_ - filled_, left_);
  const size_t got = std::fread(buffer_.get() + filled_, 1, wanted, file_);
  filled_ += got;
  left_ = got < wanted ? 0 : left_ - got;
}

bool ChartFileReader::Grow() {
  const size_t capacity = std::min(std::max<size_t>(2 * capacity_, 1), filled_ + left_);
  std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity + 1]);
  if (grown == nullptr) return false;
  std::memcpy(grown.get(), buffer_.get(), filled_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
  return true;
}

size_t ChartFileReader::PieceEnd() {
  for (;;) {
    if (left_ > 0 && filled_ < capacity_) ReadMore();
    if (left_ == 0) return filled_;
    if (const char* lf = LastLineEnd(buffer_.get(), filled_)) {
      return static_cast<size_t>(lf - buffer_.get()) + 1;
    }
    // No line end in a full buffer: a line longer than it.
    if (!Grow()) {
      failed_ = true;
      return 0;
    }
  }
}

// A piece of the view ends at a line end that more of the text follows, so the byte after it can
// be read; the scan of its lines stops at that line end, as it would at a NUL.
const char* ChartFileReader::NextViewed(size_t& size) {
  if (left_ == 0) return nullptr;
  const char* const at = viewAt_;
  const void* lf = nullptr;
  if (left_ > pieceBytes_) {
    lf = LastLineEnd(at, pieceBytes_);
    // A line longer than a piece ends the piece, unless its end ends the text.
    if (lf == nullptr) lf = std::memchr(at + pieceBytes_, '\n', left_ - pieceBytes_ - 1);
  }
  size = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - at) + 1 : left_;
  viewAt_ += size;
  left_ -= size;
  return lf != nullptr ? at : CopyRest(at, size);
}

const char* ChartFileReader::CopyRest(const char* rest, size_t size) {
  buffer_.reset(new (std::nothrow) char[size + 1]);
  if (buffer_ == nullptr) {
    failed_ = true;
    return nullptr;
  }
  std::memcpy(buffer_.get(), rest, size);
  buffer_[size] = '\0';
  return buffer_.get();
}

const char* ChartFileReader::Next(size_t& size) {
  if (Viewed() && view_.Broken()) LeaveBrokenView();
  if (Viewed()) return NextViewed(size);
  if (buffer_ == nullptr) return nullptr;
  if (handedOut_ > 0) {
    buffer_[handedOut_] = afterPiece_;
    std::memmove(buffer_.get(), buffer_.get() + handedOut_, filled_ - handedOut_);
    filled_ -= handedOut_;
    handedOut_ = 0;
  }
  size = PieceEnd();
  if (size == 0) return nullptr;
  handedOut_ = size;
  afterPiece_ = buffer_[size];
  buffer_[size] = '\0';
  return buffer_.get();
}
