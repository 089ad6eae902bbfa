// The nearest-pixel mapping of one stretch axis, both ways.
#include "platform/gdi32/stretch_axis_private.h"

#include <algorithm>

namespace {

// Division rounding up, for a positive divisor and a numerator of either sign.
std::int64_t CeilDiv(std::int64_t numerator, std::int64_t divisor) {
  return numerator >= 0 ? (numerator + divisor - 1) / divisor : -(-numerator / divisor);
}

}  // namespace

std::int64_t StretchAxis::SourceOf(std::int64_t dst) const {
  const std::int64_t i = dst - dstBegin;
  return srcBegin + (2 * i + 1) * srcCount / (2 * dstCount);
}

Span StretchAxis::DestinationsOf(Span source, std::int64_t clipBegin, std::int64_t clipEnd) const {
  // The first destination offset whose sample lies at or after source offset u.
  const auto firstShowing = [this](std::int64_t u) {
    const std::int64_t clamped = std::clamp<std::int64_t>(u, 0, srcCount);
    return CeilDiv(2 * clamped * dstCount - srcCount, 2 * srcCount);
  };
  const std::int64_t begin = dstBegin + firstShowing(source.begin - srcBegin);
  const std::int64_t end = dstBegin + firstShowing(source.end - srcBegin);
  return Span{std::max(begin, clipBegin), std::min(end, clipEnd)};
}
