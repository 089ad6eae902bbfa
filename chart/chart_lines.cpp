// Reading and classifying the lines of a chart text.
#include "chart/chart_lines.h"

#include <cstdint>
#include <cstring>

#include "chart/byte_blocks.h"
#include "chart/text_helpers.h"

namespace {

bool IsLineBreakByte(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// Bytes that may end or cut a line or change its data: every control byte up to LF (so NUL,
// TAB and LF, and a few that charts never hold) and the underscore; and, until the piece is
// known to hold one, every byte outside ASCII.
template <bool kNonAscii>
ByteBlock MayMatter(ByteBlock block) {
  // As signed bytes, those outside ASCII lie below NUL.
  const ByteBlock low = kNonAscii ? reinterpret_cast<ByteBlock>(reinterpret_cast<SignedLanes>(block) <= '\n')
                                  : InRange(block, 0, '\n');
  return low | (block == '_');
}

// The first byte from `p` on that MayMatter flags, 32 bytes at a time while they last. `last`
// (a NUL) is one, so no byte beyond it is read.
template <bool kNonAscii>
const char* FindCandidate(const char* p, const char* last) {
  for (; last - p >= static_cast<ptrdiff_t>(2 * kBlockBytes); p += 2 * kBlockBytes) {
    const ByteBlock first = MayMatter<kNonAscii>(LoadBlock(p));
    const ByteBlock second = MayMatter<kNonAscii>(LoadBlock(p + kBlockBytes));
    if (LaneBits(first | second) == 0) continue;
    const uint32_t bits = LaneBits(first) | LaneBits(second) << kBlockBytes;
    return p + __builtin_ctz(bits);
  }
  char tail[2 * kBlockBytes] = {};
  std::memcpy(tail, p, static_cast<size_t>(last - p) + 1);
  const uint32_t bits = LaneBits(MayMatter<kNonAscii>(LoadBlock(tail))) |
                        LaneBits(MayMatter<kNonAscii>(LoadBlock(tail + kBlockBytes))) << kBlockBytes;
  return p + __builtin_ctz(bits);
}

}  // namespace

// Where the line at pos_ ends (its LF or zero byte, or the end of the text, where the NUL after
// it lies), and in contentEnd where its kept bytes end: before its first TAB, else before the
// CR of a CR LF. One walk over the line finds both, and whether an underscore comes before the
// content's end.
size_t ChartLineReader::LineEnd(size_t& contentEnd) {
  const char* start = text_ + pos_;
  const char* last = text_ + size_;
  const char* cut = nullptr;
  underscores_ = false;
  const char* end = start;
  for (;; ++end) {
    end = nonAscii_ ? FindCandidate<false>(end, last) : FindCandidate<true>(end, last);
    if (*end == '\n' || *end == '\0') break;
    if (static_cast<unsigned char>(*end) >= 0x80) nonAscii_ = true;
    if (cut != nullptr) continue;
    if (*end == '\t') cut = end;
    if (*end == '_') underscores_ = true;
  }
  if (cut == nullptr) cut = *end == '\n' && end > start && end[-1] == '\r' ? end - 1 : end;
  contentEnd = static_cast<size_t>(cut - text_);
  return static_cast<size_t>(end - text_);
}

void ChartLineReader::SkipLineEnds() {
  while (pos_ < size_ && IsLineBreakByte(text_[pos_])) ++pos_;
}

void ChartLineReader::Begin(const char* piece, size_t size) {
  text_ = piece;
  size_ = size;
  pos_ = 0;
  nonAscii_ = false;
  if (started_) SkipLineEnds();
  started_ = true;
}

const char* ChartLineReader::Next(size_t& length) {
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

LineKind ClassifyLine(const char* line, size_t length, int measureOffset, ChannelLine& channel) {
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
