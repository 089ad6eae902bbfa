// CBMS construction and release, and the event-list storage.
#include "chart/chart.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "chart/timing.h"
#include "platform/kernel32/kernel32.h"

bool BmsEventList::Allocate(int32_t lastMeasure) {
  const size_t n = static_cast<size_t>(nCount);
  Free();
  // Both are plain data, written before they are read: the block needs no construction.
  // The largest block of a load, written through once: on large pages, it faults far less.
  void* block = AllocateLargePages(n * (sizeof(BmsEvent) + sizeof(BmsEvent*)));
  if (block == nullptr) return false;
  pEvents = static_cast<BmsEvent*>(block);
  ppSorted = reinterpret_cast<BmsEvent**>(pEvents + n);
  for (int32_t m = 0; m <= lastMeasure; ++m) {
    nMeasureStart[m + 1] = nMeasureStart[m] + nMeasureNext[m];
    nMeasureNext[m] = nMeasureStart[m];
  }
  return true;
}

int32_t BmsEventList::LargestMeasure(int32_t lastMeasure) const {
  int32_t largest = 0;
  for (int32_t m = 0; m <= lastMeasure; ++m) {
    largest = std::max(largest, nMeasureStart[m + 1] - nMeasureStart[m]);
  }
  return largest;
}

void BmsEventList::CloseGaps(int32_t lastMeasure) {
  if (nStored == nCount) return;
  int32_t to = 0;
  for (int32_t m = 0; m <= lastMeasure; ++m) {
    const int32_t from = nMeasureStart[m];
    const int32_t count = nMeasureNext[m] - from;
    if (count > 0 && to != from) {
      std::memmove(ppSorted + to, ppSorted + from, static_cast<size_t>(count) * sizeof *ppSorted);
    }
    nMeasureStart[m] = to;
    to += count;
    nMeasureNext[m] = to;
  }
  nMeasureStart[lastMeasure + 1] = to;
}

void BmsEventList::Free() {
  FreeLargePages(pEvents);
  pEvents = nullptr;
  ppSorted = nullptr;
  nStored = 0;
}

CBMS::CBMS(CDDraw* draw, CDSound* sound) : pSound(sound), pDraw(draw) { SetDefaults(); }

CBMS::~CBMS() { Release(); }

void CBMS::SetDefaults() {
  bgmList = bpmList = bgaList = keyList = BmsEventList();
  pLengths = nullptr;
  nLengths = nLengthsStored = 0;
  pszTitle = pszArtist = pszGenre = nullptr;
  nPlayer = 0;
  dBpm = kDefaultBpm;
  nPlayLevel = 0;
  nRank = 0;
  nVolWav = 100;
  nTotal = 0;
  for (int id = 0; id < kObjectIdCount; ++id) {
    szWavPath[id][0] = '\0';
    szBmpPath[id][0] = '\0';
    bgaDefs[id] = BgaDef();
    dBpmTable[id] = kDefaultBpm;
  }
  pMeasures = nullptr;
  nMeasures = 0;
  bCompiled = false;
}

// Frees what the chart owns and returns every field but the two devices to its default.
void CBMS::Release() {
  for (BmsEventList* list : {&bgmList, &bpmList, &bgaList, &keyList}) list->Free();
  delete[] pLengths;
  delete[] pszTitle;
  delete[] pszArtist;
  delete[] pszGenre;
  delete[] pMeasures;
  SetDefaults();
}
