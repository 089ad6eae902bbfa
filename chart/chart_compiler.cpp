// CBMS::Compile: the measure table, the times of measures and tempo changes (walking the tempo
// list's pointer table, which the loader left in event order), then the times of the other
// events (event_timer.h). The loader does all of it while it stores the events; Compile does it
// only when the loader could not.
#include <algorithm>
#include <initializer_list>
#include <new>

#include "chart/chart.h"
#include "chart/loader/event_timer.h"
#include "chart/timing.h"

int CBMS::CompareEvents(const BmsEvent* a, const BmsEvent* b) {
  const double keyA = EventKey(a->nMeasure, a->dPos);
  const double keyB = EventKey(b->nMeasure, b->dPos);
  if (keyA != keyB) return keyA < keyB ? -1 : 1;
  if (a->nChannel != b->nChannel) return a->nChannel < b->nChannel ? -1 : 1;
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

// In position order; stops at one position keep their file order.
void CBMS::SortStops() {
  std::stable_sort(pStops, pStops + nStopsStored, [](const BmsStop& a, const BmsStop& b) {
    return EventKey(a.nMeasure, a.dPos) < EventKey(b.nMeasure, b.dPos);
  });
}

// A change at position p splits its measure: the part before p runs at the old tempo, the part
// after at the new one, and the change itself comes where the part before p ends. The tempo at
// the end of a measure carries into the next. A stop at p comes after a change there and adds
// its length to the measure, at the tempo then in force; what lies beyond it comes that much
// later.
void CBMS::TimeBpmChanges() {
  double measureStartMs = kFirstMeasureStartMs;
  double bpm = dBpm;
  int32_t nextChange = 0;
  int32_t nextStop = 0;
  for (int32_t m = 0; m < nMeasures; ++m) {
    BmsMeasure& measure = pMeasures[m];
    double msPerMeasure = kMeasureMsAtOneBpm / bpm;
    const double length = measure.dLength;
    measure.dStart = measureStartMs;
    double durationMs = length * msPerMeasure;
    for (;;) {
      const bool change = nextChange < bpmList.nStored && bpmList.ppSorted[nextChange]->nMeasure == m;
      const bool stop = nextStop < nStopsStored && pStops[nextStop].nMeasure == m;
      if (stop && (!change || pStops[nextStop].dPos < bpmList.ppSorted[nextChange]->dPos)) {
        BmsStop& s = pStops[nextStop++];
        s.dTime = measure.dStart + (durationMs - (length * msPerMeasure) * (1.0 - s.dPos));
        s.dDuration = s.dLength / kStopUnitsPerWholeNote * msPerMeasure;
        durationMs = durationMs + s.dDuration;
        continue;
      }
      if (!change) break;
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

// Every other event is timed from the measures and tempo changes.
int CBMS::TimeMeasures() {
  if (BuildMeasureTable() != 0) return 1;
  SortStops();
  TimeBpmChanges();
  return 0;
}

int CBMS::Compile() {
  bAtDefaults = false;
  if (bCompiled) return 0;
  EventTimer timer;
  if (TimeMeasures() != 0 || !timer.Prepare(*this)) return 1;
  for (BmsEventList* list : {&bgmList, &bgaList, &keyList}) {
    for (BmsEvent* e = list->pEvents; e != list->pEvents + list->nStored; ++e) {
      e->dTime = timer.TimeOf(e->nMeasure, e->dPos);
    }
  }
  if (!FinishLongNotes([&timer](int32_t m, double pos) { return timer.TimeOf(m, pos); })) return 1;
  bCompiled = true;
  return 0;
}
