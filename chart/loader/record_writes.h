// Event records are written once by the storing pass and read next by Compile, after the whole
// chart is stored. A list whose records would not stay in the caches until then anyway has them
// written past the caches on x86-64, which then neither fetch the lines the records fill nor
// give up lines that the rest of the load still uses (processor_forms.h); a smaller list, and any
// list elsewhere, has plain stores, and Compile finds its records in the caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/chart.h"
#include "chart/loader/processor_forms.h"

// Records of a list beyond this many bytes are written past the caches (a load may set
// another size: ChartLoadLimits).
constexpr size_t kStreamedListBytes = 8 * 1024 * 1024;

inline bool StreamsRecords(const BmsEventList& list, size_t streamedBytes) {
  return static_cast<size_t>(list.nCount) * sizeof(BmsEvent) > streamedBytes;
}

// `to` is 16-byte aligned: pEvents is, and a record is 32 bytes. The record's words are put
// together from its fields, which may then stay in registers.
inline void WriteRecord(BmsEvent* to, const BmsEvent& record, bool stream) {
  if (kStoresPastCaches && stream) {
    const auto bitsOf = [](const auto& field) {
      uint64_t bits;
      std::memcpy(&bits, &field, sizeof bits);
      return bits;
    };
    const uint64_t numbers = static_cast<uint32_t>(record.nMeasure) |
                             uint64_t{static_cast<uint32_t>(record.nChannel)} << 32;
    StoreWordsPastCaches(to, numbers, bitsOf(record.dPos), bitsOf(record.dTime),
                         bitsOf(record.pTarget));
    return;
  }
  // Field by field: a copy of the whole would go through the stack.
  to->nMeasure = record.nMeasure;
  to->nChannel = record.nChannel;
  to->dPos = record.dPos;
  to->dTime = record.dTime;
  to->pTarget = record.pTarget;
}

// After the last WriteRecord: the records are then in memory in the order written, for any
// thread that reads them later.
inline void FinishRecords() { FenceStoresPastCaches(); }
