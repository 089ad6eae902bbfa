// The pairs of a channel line's data that hold events (a base-36 id other than 00), found a
// block of pairs at a time, and the characters of those pairs, packed in pair order for the
// storing pass. A run is at most 64 pairs, one bit each in a mask.
#pragma once

#include <cstddef>
#include <cstdint>

// Bit k set when pair k of the `count` pairs at `pairs` holds an event.
uint64_t EventMask(const char* pairs, size_t count);

// The mask of a run of `count` pairs, with the two characters of each of its events written
// from `out` on and `out` moved past them. `out` has room for the characters of every pair of
// the run; bytes past the events may be written.
uint64_t KeepRun(const char* pairs, size_t count, char*& out);

// The forms that KeepRun chooses from: one for every processor, and on x86-64 one for those
// with SSSE3, which packs each block's events with a byte shuffle. Only where the processor has
// SSSE3 and POPCNT may KeepRunShuffled be called.
uint64_t KeepRunNarrow(const char* pairs, size_t count, char*& out);
#if defined(__x86_64__)
uint64_t KeepRunShuffled(const char* pairs, size_t count, char*& out);
#endif
