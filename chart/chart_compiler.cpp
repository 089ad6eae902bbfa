// CBMS::Compile: the measure table, every list put in event order by sorting its pointer
// table, the times of measures and tempo changes, then the times of the other events.
#include <initializer_list>
#include <new>

#include "chart/chart.h"
#include "chart/event_sort.h"
#include "chart/timing.h"

namespace {

double KeyOf(const BmsEvent* e) { return e->nMeasure + e->dPos; }

}  // namespace

int CBMS::CompareEvents(const BmsEvent* a, const BmsEvent* b) {
  const double keyA = KeyOf(a);
  const double keyB = KeyOf(b);
  if (keyA != keyB) return keyA < keyB ? -1 : 1;
  if (a->nChannel != b->nChannel) return a->nChannel < b->nChannel ? -1 : 1;
  return 0;
}

int CBMS::Compile() {
  if (BuildMeasureTable() != 0 || !SortLists()) return 1;
  TimeBpmChanges();
  TimeEvents(bgmList);
  TimeEvents(bgaList);
  TimeEvents(keyList);
  return 0;
}

int CBMS::BuildMeasureTable() {
  if (nMeasures < 3) return 1;
  BmsMeasure* table = new (std::nothrow) BmsMeasure[nMeasures];
  if (table == nullptr) return 1;
  delete[] pMeasures;
  pMeasures = table;
  for (int32_t m = 0; m < nMeasures; ++m)
    pMeasures[m] = BmsMeasure{kDefaultMeasureLength, 0.0, 0.0};
  // Every stored length lies in a measure that the counting pass took into nMeasures.
  for (int32_t i = 0; i < nLengthsStored; ++i)
    pMeasures[pLengths[i].nMeasure].dLength = pLengths[i].dLength;
  return 0;
}

// Every list in event order before any is timed, so that running out of memory for a sort
// leaves nothing half timed.
bool CBMS::SortLists() {
  for (BmsEventList* list : {&bpmList, &bgmList, &bgaList, &keyList}) {
    if (!SortEvents(list->ppSorted, list->nStored)) return false;
  }
  return true;
}

// A change at position p splits its measure: the part before p runs at the old tempo, the part
// after at the new one, and the change itself comes where the part before p ends. The tempo at
// the end of a measure carries into the next.
void CBMS::TimeBpmChanges() {
  double measureStartMs = kFirstMeasureStartMs;
  double bpm = dBpm;
  int32_t nextChange = 0;
  for (int32_t m = 0; m < nMeasures; ++m) {
    BmsMeasure& measure = pMeasures[m];
    double msPerMeasure = kMeasureMsAtOneBpm / bpm;
    const double length = measure.dLength;
    measure.dStart = measureStartMs;
    double durationMs = length * msPerMeasure;
    while (nextChange < bpmList.nStored && bpmList.ppSorted[nextChange]->nMeasure == m) {
      BmsEvent& e = *bpmList.ppSorted[nextChange++];
      durationMs = durationMs - (length * msPerMeasure) * (1.0 - e.dPos);
      e.dTime = measure.dStart + durationMs;
      bpm = e.dBpmValue;
      msPerMeasure = kMeasureMsAtOneBpm / bpm;
      durationMs = durationMs + (length * msPerMeasure) * (1.0 - e.dPos);
    }
    measure.dDuration = durationMs;
    measureStartMs = measureStartMs + durationMs;
  }
}

// An event is timed from the latest tempo change at or before it in its own measure, or from
// the start of its measure, at the tempo in force; a change at the event's own position applies
// first. The arithmetic keeps the order written, so that times are reproducible to the bit.
void CBMS::TimeEvents(BmsEventList& list) {
  double baseFrac = 0.0;
  double baseTime = kFirstMeasureStartMs;
  double msPerMeasure = kMeasureMsAtOneBpm / dBpm;
  int32_t cur = 0;
  int32_t nextChange = 0;
  for (int32_t i = 0; i < list.nStored; ++i) {
    BmsEvent& e = *list.ppSorted[i];
    const int32_t m = e.nMeasure;
    if (cur < m) {
      baseFrac = 0.0;
      baseTime = pMeasures[m].dStart;
    }
    cur = m;
    while (nextChange < bpmList.nStored && KeyOf(bpmList.ppSorted[nextChange]) <= KeyOf(&e)) {
      const BmsEvent& change = *bpmList.ppSorted[nextChange++];
      msPerMeasure = kMeasureMsAtOneBpm / change.dBpmValue;
      if (change.nMeasure == m) {
        baseFrac = change.dPos;
        baseTime = change.dTime;
      }
    }
    e.dTime = (msPerMeasure * pMeasures[m].dLength) * (e.dPos - baseFrac) + baseTime;
  }
}
