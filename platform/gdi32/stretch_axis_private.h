// Private to platform/gdi32: how a stretch maps destination pixels to source pixels along one
// axis, and back.
//
// Destination pixel d of [dstBegin, dstBegin + dstCount) shows the source pixel whose extent
// holds d's centre: srcBegin + floor((2i + 1) · srcCount / (2 · dstCount)) with i = d − dstBegin.
// Equal counts give a 1:1 copy. The mapping is monotonic, so the destination pixels showing a
// run of source pixels are one contiguous span; that is how run-length images are drawn
// without decoding them into a buffer. Counts are at most kMaxStretchExtent, which keeps every
// product well inside 64 bits.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi_objects_private.h"

constexpr std::int64_t kMaxStretchExtent = std::int64_t{1} << 27;  // pixels; GDI's coordinate range

// Pixels [begin, end); empty when end <= begin.
struct Span {
  std::int64_t begin;
  std::int64_t end;

  bool Empty() const { return end <= begin; }
  std::int64_t Size() const { return Empty() ? 0 : end - begin; }
};

struct StretchAxis {
  std::int64_t dstBegin;
  std::int64_t dstCount;  // 1 to kMaxStretchExtent
  std::int64_t srcBegin;
  std::int64_t srcCount;  // 1 to kMaxStretchExtent

  // The source pixel shown by destination pixel `dst`, which lies in the destination range.
  std::int64_t SourceOf(std::int64_t dst) const;
  // The destination pixels inside [clipBegin, clipEnd) that show source pixels of `source`.
  Span DestinationsOf(Span source, std::int64_t clipBegin, std::int64_t clipEnd) const;
};

// Where a DIB lands: the target's pixels, columns, and rows counted from the image's top.
struct StretchPlan {
  PixelView target;
  StretchAxis columns;
  StretchAxis rows;
};
