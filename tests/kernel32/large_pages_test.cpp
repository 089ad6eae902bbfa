// Blocks on large pages: aligned for any type, and a large one on a large page, each byte of
// them usable and each freed whole (the sanitizer builds check both).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/kernel32/kernel32.h"

namespace {

TEST(LargePages, BlocksOfEverySizeAreAlignedAndWhole) {
  constexpr std::size_t kLargePage = 2 * 1024 * 1024;
  const std::size_t sizes[] = {0, 1, 100, kLargePage - 1, kLargePage, 5 * kLargePage + 3};
  for (const std::size_t bytes : sizes) {
    void* block = AllocateLargePages(bytes);
    ASSERT_NE(block, nullptr) << bytes;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_EQ(address % alignof(std::max_align_t), 0u) << bytes;
    if (bytes >= kLargePage) {
      EXPECT_EQ(address % kLargePage, 0u) << bytes << " starts a large page";
    }
    std::memset(block, 0xA5, bytes);
    FreeLargePages(block);
  }
  FreeLargePages(nullptr);
}

}  // namespace
