// The lines of a chart text and their kinds. The counting pass of CBMS::Load reads the lines
// with ChartLineReader, piece by piece as ChartFileReader hands the text out, and classifies
// each with ClassifyLine; what the storing pass needs of them it keeps (KeptLines), so that
// both passes see exactly the same lines. The pieces are only read, so the encoding detector
// can be shown a piece after its lines. Everything here is inline: the counting pass calls it
// for every line of the chart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/loader/byte_blocks.h"
#include "chart/text_helpers.h"

// A line ends at LF, at CR LF (the CR is not part of it) or at a zero byte, and drops a TAB
// and everything after it. The CR, LF and zero bytes after a line are skipped, so blank lines
// vanish. Only lines that can hold a command come out: at least 5 characters, '#' first.
// Lines have no length limit: a long channel line keeps every pair, and so its positions.
class ChartLineReader {
 public:
  // The next piece of the text, of `size` bytes. Every piece but the last ends at an LF, and a
  // byte that can be read follows it; a NUL follows the last. The lines come out as from the
  // whole text: a line end's bytes that open a piece are skipped, as they would be after the
  // line before.
  void Begin(const char* piece, size_t size) {
    text_ = piece;
    size_ = size;
    pos_ = 0;
    nonAscii_ = false;
    if (started_) SkipLineEnds();
    started_ = true;
  }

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
  bool EndsAsTheLastLine() const;
  void SkipLineEnds();

  const char* text_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;         // where the next line starts
  size_t lastLength_ = 0;  // of the line before, up to its LF or zero byte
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

// ----- inline definitions -----

namespace chart_lines_detail {

inline bool IsLineBreakByte(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// Bytes that may end or cut a line or change its data: every control byte up to LF (so NUL,
// TAB and LF, and a few that charts never hold) and the underscore; and, until the piece is
// known to hold one, every byte outside ASCII.
template <bool kNonAscii>
inline ByteBlock MayMatter(ByteBlock block) {
  // As signed bytes, those outside ASCII lie below NUL.
  const ByteBlock low =
      kNonAscii ? reinterpret_cast<ByteBlock>(reinterpret_cast<SignedLanes>(block) <= '\n')
                : InRange(block, 0, '\n');
  return low | (block == '_');
}

// The first byte from `p` on that MayMatter flags, 32 bytes at a time while they last. No byte
// beyond `last` is read. The search never passes it: `last` is a NUL, which MayMatter flags, or
// else the piece ends at an LF before it.
template <bool kNonAscii>
inline const char* FindCandidate(const char* p, const char* last) {
  for (; last - p >= static_cast<ptrdiff_t>(2 * kBlockBytes); p += 2 * kBlockBytes) {
    const ByteBlock first = MayMatter<kNonAscii>(LoadBlock(p));
    const ByteBlock second = MayMatter<kNonAscii>(LoadBlock(p + kBlockBytes));
    if (LaneBits(first | second) == 0) continue;
    const uint32_t bits = LaneBits(first) | LaneBits(second) << kBlockBytes;
    return p + __builtin_ctz(bits);
  }
  char tail[2 * kBlockBytes] = {};
  std::memcpy(tail, p, static_cast<size_t>(last - p) + 1);
  const uint32_t bits =
      LaneBits(MayMatter<kNonAscii>(LoadBlock(tail))) |
      LaneBits(MayMatter<kNonAscii>(LoadBlock(tail + kBlockBytes))) << kBlockBytes;
  return p + __builtin_ctz(bits);
}

// Whether no byte of the `length` bytes at `p` is one that MayMatter flags, 32 bytes at a time
// to the end, with no exit before it; 32 bytes past them can be read.
template <bool kNonAscii>
inline bool NoneMatter(const char* p, size_t length) {
  ByteBlock found{};
  size_t k = 0;
  for (; k + 2 * kBlockBytes <= length; k += 2 * kBlockBytes) {
    found |= MayMatter<kNonAscii>(LoadBlock(p + k)) |
             MayMatter<kNonAscii>(LoadBlock(p + k + kBlockBytes));
  }
  const uint64_t rest = (uint64_t{1} << (length - k)) - 1;
  const uint64_t tail = LaneBits(MayMatter<kNonAscii>(LoadBlock(p + k))) |
                        uint64_t{LaneBits(MayMatter<kNonAscii>(LoadBlock(p + k + kBlockBytes)))}
                            << kBlockBytes;
  return LaneBits(found) == 0 && (tail & rest) == 0;
}

// Where a line from `start` that ends at `end` (its LF or zero byte) keeps its bytes up to:
// before the CR of a CR LF.
inline const char* BeforeCrLf(const char* start, const char* end) {
  return *end == '\n' && end > start && end[-1] == '\r' ? end - 1 : end;
}

}  // namespace chart_lines_detail

// Whether the line at pos_ is as long as the line before and ends at an LF, holding no byte
// that cuts it, ends it sooner, is an underscore or would be the piece's first outside ASCII.
// Charts are mostly lines of one length: checking that length is a walk the processor foresees
// to its end, where the search for the line's end stops at a byte that it cannot foresee.
inline bool ChartLineReader::EndsAsTheLastLine() const {
  using namespace chart_lines_detail;
  const size_t end = pos_ + lastLength_;
  if (lastLength_ == 0 || end + 2 * kBlockBytes > size_ || text_[end] != '\n') return false;
  return nonAscii_ ? NoneMatter<false>(text_ + pos_, lastLength_)
                   : NoneMatter<true>(text_ + pos_, lastLength_);
}

// Where the line at pos_ ends (its LF or zero byte, or the end of the text, where the NUL after
// it lies), and in contentEnd where its kept bytes end: before its first TAB, else before the
// CR of a CR LF. One walk over the line finds both, and whether an underscore comes before the
// content's end.
inline size_t ChartLineReader::LineEnd(size_t& contentEnd) {
  using namespace chart_lines_detail;
  const char* start = text_ + pos_;
  underscores_ = false;
  if (EndsAsTheLastLine()) {
    const char* end = start + lastLength_;
    contentEnd = static_cast<size_t>(BeforeCrLf(start, end) - text_);
    return static_cast<size_t>(end - text_);
  }
  const char* last = text_ + size_;
  const char* cut = nullptr;
  const char* end = start;
  for (;; ++end) {
    end = nonAscii_ ? FindCandidate<false>(end, last) : FindCandidate<true>(end, last);
    if (*end == '\n' || *end == '\0') break;
    if (static_cast<unsigned char>(*end) >= 0x80) nonAscii_ = true;
    if (cut != nullptr) continue;
    if (*end == '\t') cut = end;
    if (*end == '_') underscores_ = true;
  }
  if (cut == nullptr) cut = BeforeCrLf(start, end);
  contentEnd = static_cast<size_t>(cut - text_);
  lastLength_ = static_cast<size_t>(end - start);
  return static_cast<size_t>(end - text_);
}

inline void ChartLineReader::SkipLineEnds() {
  using chart_lines_detail::IsLineBreakByte;
  while (pos_ < size_ && IsLineBreakByte(text_[pos_])) ++pos_;
}

inline const char* ChartLineReader::Next(size_t& length) {
  while (pos_ < size_) {
    size_t contentEnd;
    const size_t end = LineEnd(contentEnd);
    const size_t start = pos_;
    pos_ = end;
    SkipLineEnds();
    length = contentEnd - start;
    if (length < 5 || text_[start] != '#') continue;
    return text_ + start;
  }
  return nullptr;
}

inline LineKind ClassifyLine(const char* line, size_t length, int measureOffset,
                             ChannelLine& channel) {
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
