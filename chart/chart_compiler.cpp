// CBMS::Compile: the measure table, the times of measures and tempo changes, then the times of
// the other events, walking each list's pointer table, which the loader left in event order.
#include <initializer_list>
#include <limits>
#include <new>

#include "chart/chart.h"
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

// The tempo changes are timed first: every other event is timed from them.
int CBMS::Compile() {
  if (BuildMeasureTable() != 0) return 1;
  TimeBpmChanges();
  for (BmsEventList* list : {&bgmList, &bgaList, &keyList}) TimeEvents(*list);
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

namespace {

// An event is timed from the latest tempo change at or before it in its own measure, or from
// the start of its measure, at the tempo in force; a change at the event's own position applies
// first. The arithmetic keeps the order written, so that times are reproducible to the bit.
// The events come in event order.
class EventTimer {
  static constexpr int32_t kFetchAhead = 16;

 public:
  explicit EventTimer(const CBMS& chart)
      : chart_(chart), msPerMeasure_(kMeasureMsAtOneBpm / chart.dBpm) {
    FindNextChange();
  }

  void Time(BmsEvent* const* events, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      // The records lie in file order, so event order jumps about in them: fetch ahead.
      if (i + kFetchAhead < count) __builtin_prefetch(events[i + kFetchAhead], 1);
      BmsEvent& e = *events[i];
      const int32_t m = e.nMeasure;
      if (cur_ < m) {
        baseFrac_ = 0.0;
        baseTime_ = chart_.pMeasures[m].dStart;
      }
      cur_ = m;
      const double key = KeyOf(&e);
      while (nextKey_ <= key) TakeChange(m);
      e.dTime = (msPerMeasure_ * chart_.pMeasures[m].dLength) * (e.dPos - baseFrac_) + baseTime_;
    }
  }

 private:
  // The key of the next tempo change, kept at hand: every event is compared with it.
  void FindNextChange() {
    const BmsEventList& changes = chart_.bpmList;
    nextKey_ = nextChange_ < changes.nStored ? KeyOf(changes.ppSorted[nextChange_])
                                             : std::numeric_limits<double>::infinity();
  }

  void TakeChange(int32_t m) {
    const BmsEvent& change = *chart_.bpmList.ppSorted[nextChange_++];
    msPerMeasure_ = kMeasureMsAtOneBpm / change.dBpmValue;
    if (change.nMeasure == m) {
      baseFrac_ = change.dPos;
      baseTime_ = change.dTime;
    }
    FindNextChange();
  }

  const CBMS& chart_;
  double baseFrac_ = 0.0;
  double baseTime_ = kFirstMeasureStartMs;
  double msPerMeasure_;
  int32_t cur_ = 0;
  int32_t nextChange_ = 0;
  double nextKey_;
};

}  // namespace

void CBMS::TimeEvents(BmsEventList& list) const {
  EventTimer(*this).Time(list.ppSorted, list.nStored);
}
