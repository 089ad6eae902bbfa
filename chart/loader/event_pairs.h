// The pairs of a channel line's data that hold events (a base-36 id other than 00), found a
// block of pairs at a time, and the characters of those pairs, packed in pair order for the
// storing pass. A run is at most 64 pairs, one bit each in a mask.
#pragma once

#include <cstddef>
#include <cstdint>

// Bit k set when pair k of the `count` pairs at `pairs` holds an event.
uint64_t EventMask(const char* pairs, size_t count);

// The masks of a line of `pairs` pairs at `data`, one for each run of up to kPairsPerRun pairs,
// into `masks`, with the two characters of each event written from `out` on, in pair order; the
// events. `out` has room for the characters of every pair of the line; bytes past the events
// may be written.
constexpr size_t kPairsPerRun = 64;
size_t KeepLine(const char* data, size_t pairs, uint64_t* masks, char* out);

// The events among the `pairs` pairs at `data`, run by run as KeepLine finds them.
size_t CountLineEvents(const char* data, size_t pairs);

// The forms of a line that KeepLine chooses from, once, the first in this table that can run
// here; each keeps its runs with `keepRun`: the mask of a run of `count` pairs, its events'
// characters written from `out` on and `out` moved past them. The shuffled forms pack each
// block's events with a byte shuffle (processor_forms.h), in SSSE3's encoding and in AVX's; the
// narrow form runs on every processor.
struct LineForm {
  const char* name;
  bool (*canRun)();
  size_t (*keepLine)(const char* data, size_t pairs, uint64_t* masks, char* out);
  uint64_t (*keepRun)(const char* pairs, size_t count, char*& out);
};
extern const LineForm kLineForms[3];

uint64_t KeepRunNarrow(const char* pairs, size_t count, char*& out);
