// The spool's blocks.
#include "chart/loader/spool.h"

#include <algorithm>
#include <new>

namespace {

// Blocks start small, for short charts: the first, head included, is of a size that the
// allocator keeps at hand for reuse. They double up to a size at which the allocations are few
// even for the largest charts.
constexpr std::size_t kFirstBlockBytes = 1024;
constexpr std::size_t kLargestBlockBytes = 1024 * 1024;

}  // namespace

Spool::~Spool() {
  for (Block* block = first_; block != nullptr;) {
    Block* const next = block->next;
    ::operator delete(block);
    block = next;
  }
}

void* Spool::AppendToNewBlock(std::size_t bytes) {
  const std::size_t grown =
      last_ == nullptr ? kFirstBlockBytes - sizeof(Block) : std::min(2 * last_->size, kLargestBlockBytes);
  const std::size_t size = std::max(grown, bytes);
  void* memory = ::operator new(sizeof(Block) + size, std::nothrow);
  if (memory == nullptr) return nullptr;
  Block* block = new (memory) Block{nullptr, size, bytes};
  (last_ == nullptr ? first_ : last_->next) = block;
  last_ = block;
  return block->Bytes();
}

// A block that the writer left for the next one, or whose last piece it gave back, ends where
// its pieces end; it may hold none.
bool Spool::Reader::NextBlock() {
  for (; next_ != nullptr; next_ = next_->next) {
    if (next_->used == 0) continue;
    at_ = next_->Bytes();
    end_ = at_ + next_->used;
    next_ = next_->next;
    return true;
  }
  return false;
}
