// The frame update allocates no memory: every allocation of this program is counted, and
// frames that fire sounds, images, tempo changes and bars must not add to the count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "playback/playback_state.h"
#include "tests/playback/playback_rig.h"
#include "tests/gdi32/bmp_builder.h"
#include "tests/support/riff.h"

namespace {

std::atomic<long> g_allocations{0};

// Every replaceable form of new and delete goes through malloc and free here, so that none
// of them is paired with another allocator's counterpart (a sanitizer runtime supplies the forms
// left out). The deletes are not inlined, where g++ would take free after new for a mismatch.
void* Allocate(std::size_t bytes) {
  ++g_allocations;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void* AllocateOrThrow(std::size_t bytes) {
  if (void* p = Allocate(bytes)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
  ++g_allocations;
  const auto align = static_cast<std::size_t>(alignment);
  return std::aligned_alloc(align, (bytes + align - 1) / align * align);
}

}  // namespace

void* operator new(std::size_t bytes) { return AllocateOrThrow(bytes); }
void* operator new[](std::size_t bytes) { return AllocateOrThrow(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  if (void* p = AllocateAligned(bytes, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return operator new(bytes, alignment); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

class FrameAllocations : public PlaybackRig {};

TEST_F(FrameAllocations, FramesAllocateNothing) {
  std::string samples;
  for (int i = 0; i < 2000; ++i) samples += Le16(static_cast<std::uint16_t>(i % 50 < 25 ? 9000 : -9000));
  Write("tick.wav", Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 22050, 16)) + Chunk("data", samples)));
  Write("image.bmp", BuildBmp(Gradient(64, 64), BmpLayout{40, 24}));
  Play("#WAV01 tick.wav\n#BMP01 image.bmp\n#00204:01\n#00101:01010101\n#00111:0101010101010101\n#00125:01\n#00203:B4\n"
       "#00211:01\n#00311:0101\n#00405:01\n");

  const long before = g_allocations.load();
  for (int t = 0; t <= g_pBarList[g_nBarCount - 1].nTime + 100; t += 16) Frame(t);
  EXPECT_EQ(g_allocations.load() - before, 0) << "allocations while playing the whole chart";
  EXPECT_EQ(g_bPaused, 1) << "the chart played to its end";
}

}  // namespace
