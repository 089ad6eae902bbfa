// Blocks for large arrays on large pages: Linux's transparent huge pages, asked for block by
// block. A large block starts on a large page, so that all of it can lie on large pages; the
// address of what was allocated sits just before the block.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/kernel32/kernel32.h"

namespace {

constexpr std::uintptr_t kLargePageBytes = 2 * 1024 * 1024;
constexpr std::uintptr_t kSmallAlignment = 16;

std::uintptr_t AlignmentFor(std::size_t bytes) {
  return bytes >= kLargePageBytes ? kLargePageBytes : kSmallAlignment;
}

// The advice is a hint; a kernel without huge pages, or out of them, keeps small ones.
void AdviseLargePages(std::uintptr_t start, std::size_t bytes) {
  const std::uintptr_t end = (start + bytes) & ~(kLargePageBytes - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace

void* AllocateLargePages(std::size_t bytes) {
  const std::uintptr_t alignment = AlignmentFor(bytes);
  void* allocated = ::operator new(bytes + alignment, std::nothrow);
  if (allocated == nullptr) return nullptr;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(allocated);
  const std::uintptr_t start = (base + sizeof(void*) + alignment - 1) & ~(alignment - 1);
  reinterpret_cast<void**>(start)[-1] = allocated;
  if (alignment == kLargePageBytes) AdviseLargePages(start, bytes);
  return reinterpret_cast<void*>(start);
}

void FreeLargePages(void* block) {
  if (block != nullptr) ::operator delete(static_cast<void**>(block)[-1]);
}
