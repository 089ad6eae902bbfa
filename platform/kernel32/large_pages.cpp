// Large pages for large blocks: Linux's transparent huge pages, asked for block by block.
#include <sys/mman.h>

#include <cstdint>

#include "platform/kernel32/kernel32.h"

namespace {

constexpr std::uintptr_t kLargePageBytes = 2 * 1024 * 1024;

}  // namespace

// Only whole large pages inside the block are advised: the memory around it belongs to others.
// The advice is a hint; a kernel without huge pages, or out of them, keeps small ones.
void PreferLargePages(void* block, std::size_t bytes) {
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  const std::uintptr_t end = (start + bytes) & ~(kLargePageBytes - 1);
  if (end <= first) return;
  madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
