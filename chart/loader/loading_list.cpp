// The shares of the pointer table.
#include "chart/loader/loading_list.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel32/kernel32.h"

void LoadingList::Reach(int32_t measure) {
  if (measure < nReached) return;
  const size_t from = static_cast<size_t>(nReached);
  std::memset(measures + from, 0, (static_cast<size_t>(measure) + 1 - from) * sizeof(Measure));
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
    measures[m + 1].nStart = measures[m].nStart + measures[m].nNext;
    measures[m].nNext = measures[m].nStart;
  }
  return true;
}

int32_t LoadingList::LargestMeasure(int32_t lastMeasure) const {
  int32_t largest = 0;
  if (pList->nCount == 0) return largest;  // not allocated, and every share is empty
  for (int32_t m = 0; m <= lastMeasure; ++m) {
    largest = std::max(largest, measures[m + 1].nStart - measures[m].nStart);
  }
  return largest;
}

void LoadingList::CloseGaps(int32_t lastMeasure) {
  BmsEventList& list = *pList;
  if (list.nStored == list.nCount) return;
  int32_t to = 0;
  for (int32_t m = 0; m <= lastMeasure; ++m) {
    const int32_t from = measures[m].nStart;
    const int32_t count = measures[m].nNext - from;
    if (count > 0 && to != from) {
      std::memmove(list.ppSorted + to, list.ppSorted + from,
                   static_cast<size_t>(count) * sizeof *list.ppSorted);
    }
    measures[m].nStart = to;
    to += count;
    measures[m].nNext = to;
  }
  measures[lastMeasure + 1].nStart = to;
}
