// The shares of the pointer table.
#include "chart/loader/loading_list.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/kernel32/kernel32.h"

void LoadingList::Reach(int32_t measure) {
  if (measure < nReached) return;
  const size_t from = static_cast<size_t>(nReached);
  const size_t bytes = (static_cast<size_t>(measure) + 1 - from) * sizeof(int32_t);
  for (int32_t* counts : {nMeasureStart, nMeasureNext, nMeasureLines, nMeasureGrid}) {
    std::memset(counts + from, 0, bytes);
  }
  nReached = measure + 1;
}

bool LoadingList::Allocate(int32_t lastMeasure) {
  BmsEventList& list = *pList;
  Reach(lastMeasure);
  const size_t n = static_cast<size_t>(list.nCount);
  list.Free();
  // Both are plain data, written before they are read: the block needs no construction.
  // The largest block of a load, written through once: on large pages, it faults far less.
  void* block = AllocateLargePages(n * (sizeof(BmsEvent) + sizeof(BmsEvent*)));
  if (block == nullptr) return false;
  list.pEvents = static_cast<BmsEvent*>(block);
  list.ppSorted = reinterpret_cast<BmsEvent**>(list.pEvents + n);
  for (int32_t m = 0; m <= lastMeasure; ++m) {
    nMeasureStart[m + 1] = nMeasureStart[m] + nMeasureNext[m];
    nMeasureNext[m] = nMeasureStart[m];
  }
  return true;
}

int32_t LoadingList::LargestMeasure(int32_t lastMeasure) const {
  int32_t largest = 0;
  if (pList->nCount == 0) return largest;  // not allocated, and every share is empty
  for (int32_t m = 0; m <= lastMeasure; ++m) {
    largest = std::max(largest, nMeasureStart[m + 1] - nMeasureStart[m]);
  }
  return largest;
}

void LoadingList::CloseGaps(int32_t lastMeasure) {
  BmsEventList& list = *pList;
  if (list.nStored == list.nCount) return;
  int32_t to = 0;
  for (int32_t m = 0; m <= lastMeasure; ++m) {
    const int32_t from = nMeasureStart[m];
    const int32_t count = nMeasureNext[m] - from;
    if (count > 0 && to != from) {
      std::memmove(list.ppSorted + to, list.ppSorted + from,
                   static_cast<size_t>(count) * sizeof *list.ppSorted);
    }
    nMeasureStart[m] = to;
    to += count;
    nMeasureNext[m] = to;
  }
  nMeasureStart[lastMeasure + 1] = to;
}
