// The play-list builders: snapshots of the compiled chart in time order, with whole-millisecond
// times, for playback to own.
#include <new>

#include "chart/chart.h"
#include "chart/play_records.h"

namespace {

enum class Values { kNone, kBpm };

// Replaces the caller's list with one of `count` fresh records, or leaves it empty when memory
// runs out. False when there is nothing to build into.
bool Reallocate(PlayRecord** ppList, int* pnCount, int count) {
  CBMS::FreePlayList(ppList, pnCount);
  *ppList = new (std::nothrow) PlayRecord[count];
  if (*ppList == nullptr) return false;
  *pnCount = count;
  return true;
}

void BuildFromEvents(const BmsEventList& source, Values values, PlayRecord** ppList, int* pnCount) {
  if (ppList == nullptr || pnCount == nullptr || source.nStored == 0) return;
  if (!Reallocate(ppList, pnCount, source.nStored)) return;
  const bool tempo = values == Values::kBpm;
  for (int32_t i = 0; i < source.nStored; ++i) {
    (*ppList)[i] = PlayRecordOfEvent(*source.ppSorted[i], tempo);
  }
}

}  // namespace

void CBMS::GetBgmPlayList(PlayRecord** ppList, int* pnCount) const {
  BuildFromEvents(bgmList, Values::kNone, ppList, pnCount);
}

void CBMS::GetBgaPlayList(PlayRecord** ppList, int* pnCount) const {
  BuildFromEvents(bgaList, Values::kNone, ppList, pnCount);
}

void CBMS::GetKeyPlayList(PlayRecord** ppList, int* pnCount) const {
  BuildFromEvents(keyList, Values::kNone, ppList, pnCount);
}

void CBMS::GetBpmPlayList(PlayRecord** ppList, int* pnCount) const {
  BuildFromEvents(bpmList, Values::kBpm, ppList, pnCount);
}

// One bar per measure, the last being the empty measure after the last one with data.
void CBMS::GetBarPlayList(PlayRecord** ppList, int* pnCount) const {
  if (ppList == nullptr || pnCount == nullptr || pMeasures == nullptr) return;
  if (!Reallocate(ppList, pnCount, nMeasures)) return;
  for (int32_t m = 0; m < nMeasures; ++m) (*ppList)[m] = PlayRecordOfBar(m, pMeasures[m]);
}

void CBMS::GetStopPlayList(PlayRecord** ppList, int* pnCount) const {
  if (ppList == nullptr || pnCount == nullptr || nStopsStored == 0) return;
  if (!Reallocate(ppList, pnCount, nStopsStored)) return;
  for (int32_t i = 0; i < nStopsStored; ++i) (*ppList)[i] = PlayRecordOfStop(pStops[i]);
}

void CBMS::GetLongNotePlayList(PlayRecord** ppList, int* pnCount) const {
  if (ppList == nullptr || pnCount == nullptr || nLongNotes == 0) return;
  if (!Reallocate(ppList, pnCount, 2 * nLongNotes)) return;
  for (int32_t i = 0; i < nLongNotes; ++i) {
    (*ppList)[2 * i] = PlayRecordOfLongHead(pLongNotes[i]);
    (*ppList)[2 * i + 1] = PlayRecordOfLongTail(pLongNotes[i]);
  }
}

void CBMS::FreePlayList(PlayRecord** ppList, int* pnCount) {
  if (ppList != nullptr) {
    delete[] * ppList;
    *ppList = nullptr;
  }
  if (pnCount != nullptr) *pnCount = 0;
}
