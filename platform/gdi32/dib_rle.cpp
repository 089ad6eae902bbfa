// BI_RLE8 and BI_RLE4 streams. Both are pairs of bytes, rows bottom first:
//   n > 0, v     a run of n pixels: v (RLE8), or v's two nibbles in turn, high first (RLE4)
//   0, 0         end of line          0, 1     end of bitmap
//   0, 2, dx, dy move right dx pixels and up dy rows
//   0, n >= 3    n literal pixels follow (bytes or nibbles), padded to an even byte count
#include <algorithm>
#include <limits>

#include "platform/gdi32/dib_decode_private.h"

namespace {

constexpr std::uint8_t kEscape = 0;
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// The pixels of one run: a repeated value, or literal ones.
struct Run {
  const std::uint8_t* bytes;  // the repeated byte, or the first literal byte
  bool literal;
  bool nibbles;  // RLE4

  std::uint8_t IndexAt(std::int64_t k) const {
    if (!nibbles) return literal ? bytes[k] : bytes[0];
    const std::uint8_t pair = literal ? bytes[k / 2] : bytes[0];
    return k % 2 == 0 ? pair >> 4 : pair & 0x0F;
  }
};

// Counts destination rows drawn into. Source rows arrive bottom first, so the destination
// rows they land on only move upwards: everything below `lowest_` has been counted.
class RowTally {
 public:
  void Add(Span rows) {
    const std::int64_t end = std::min(rows.end, lowest_);
    if (end > rows.begin) count_ += static_cast<int>(end - rows.begin);
    lowest_ = std::min(lowest_, rows.begin);
  }
  int Count() const { return count_; }

 private:
  std::int64_t lowest_ = std::numeric_limits<std::int64_t>::max();
  int count_ = 0;
};

class RunLengthDrawer {
 public:
  RunLengthDrawer(const DibFormat& format, const StretchPlan& plan) : format_(format), plan_(plan) {}

  int Draw(const std::uint8_t* bits, std::size_t bitsBytes);

 private:
  void Paint(std::int64_t count, const Run& run);

  const DibFormat& format_;
  const StretchPlan& plan_;
  std::int64_t x_ = 0;    // column of the next pixel
  std::int64_t row_ = 0;  // row in memory: 0 is the bottom one
  RowTally tally_;
};

// Draws `count` pixels of `run` from the current position, then moves past them.
void RunLengthDrawer::Paint(std::int64_t count, const Run& run) {
  const std::int64_t x = x_;
  x_ += count;
  const std::int64_t top = format_.height - 1 - row_;
  const Span rows = plan_.rows.DestinationsOf(Span{top, top + 1}, 0, plan_.target.height);
  const Span columns = plan_.columns.DestinationsOf(Span{x, std::min(x + count, format_.width)}, 0, plan_.target.width);
  if (rows.Empty() || columns.Empty()) return;
  for (std::int64_t d = columns.begin; d < columns.end; ++d) {
    const std::uint32_t colour = format_.palette[run.IndexAt(plan_.columns.SourceOf(d) - x)];
    for (std::int64_t y = rows.begin; y < rows.end; ++y) plan_.target.Row(y)[d] = colour;
  }
  tally_.Add(rows);
}

int RunLengthDrawer::Draw(const std::uint8_t* bits, std::size_t bitsBytes) {
  const bool nibbles = format_.compression == BI_RLE4;
  std::size_t at = 0;
  while (bitsBytes - at >= 2 && row_ < format_.height) {
    const std::uint8_t count = bits[at];
    const std::uint8_t value = bits[at + 1];
    at += 2;
    if (count != kEscape) {
      Paint(count, Run{bits + at - 1, false, nibbles});
    } else if (value == kEndOfLine) {
      x_ = 0;
      ++row_;
    } else if (value == kEndOfBitmap) {
      break;
    } else if (value == kDelta) {
      if (bitsBytes - at < 2) break;
      x_ += bits[at];
      row_ += bits[at + 1];
      at += 2;
    } else {
      const std::size_t literalBytes = nibbles ? (value + 1u) / 2 : value;
      if (bitsBytes - at < literalBytes) break;  // a literal run cut short is not drawn
      Paint(value, Run{bits + at, true, nibbles});
      at += std::min(bitsBytes - at, (literalBytes + 1) & ~std::size_t{1});
    }
  }
  return tally_.Count();
}

}  // namespace

int DrawRunLength(const DibFormat& format, const std::uint8_t* bits, std::size_t bitsBytes, const StretchPlan& plan) {
  return RunLengthDrawer(format, plan).Draw(bits, bitsBytes);
}
