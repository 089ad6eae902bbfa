// The spool's blocks.
#include "chart/loader/spool.h"

#include <algorithm>
#include <new>

namespace {

// Blocks start small, for short charts, and double up to a size at which the allocations are
// few even for the largest charts.
constexpr std::size_t kFirstBlockBytes = 4 * 1024;
constexpr std::size_t kLargestBlockBytes = 1024 * 1024;

}  // namespace

void* Spool::AppendToNewBlock(std::size_t bytes) {
  const std::size_t grown =
      blocks_.empty() ? kFirstBlockBytes : std::min(2 * blocks_.back().size, kLargestBlockBytes);
  const std::size_t size = std::max(grown, bytes);
  std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
  if (block == nullptr) return nullptr;
  blocks_.push_back(Block{std::move(block), size, bytes});
  return blocks_.back().bytes.get();
}

// A block that the writer left for the next one, or whose last piece it gave back, ends where
// its pieces end; it may hold none.
bool Spool::Reader::NextBlock() {
  for (; next_ < blocks_.size(); ++next_) {
    const Block& block = blocks_[next_];
    if (block.used == 0) continue;
    at_ = block.bytes.get();
    end_ = at_ + block.used;
    ++next_;
    return true;
  }
  return false;
}
