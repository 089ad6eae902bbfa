// CBMS::Compile: the measure table, the times of measures and tempo changes (walking the tempo
// list's pointer table, which the loader left in event order), then the times of the other
// events.
#include <algorithm>
#include <initializer_list>
#include <memory>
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
// Events are timed in the order their records lie, so that the records are read and written
// from the first to the last, and each looks up the changes of its own measure, which are few.
// The changes of measures before an event's all lie before it: a change's key is below the
// next measure's number, since its position is below 1 by more than the key's rounding.
class EventTimer {
 public:
  // The changes and the tempo at each measure's start, from the timed tempo changes; false when
  // memory runs out.
  bool Prepare(const CBMS& chart);
  void Time(BmsEvent* events, int32_t count) const;

 private:
  struct Change {
    double key;
    double pos;
    double time;
    double msPerMeasure;  // from this change on
  };
  struct Measure {
    int32_t firstChange;
    int32_t endChange;
    double msPerMeasure;  // at the measure's start
    double start;
    double length;
  };

  static const Change* After(const Change* first, const Change* end, double key);

  std::unique_ptr<Change[]> changes_;
  Measure measures_[kLastMeasureNumber + 2];
};

bool EventTimer::Prepare(const CBMS& chart) {
  const BmsEventList& bpm = chart.bpmList;
  changes_.reset(new (std::nothrow) Change[std::max(bpm.nStored, 1)]);
  if (changes_ == nullptr) return false;
  double msPerMeasure = kMeasureMsAtOneBpm / chart.dBpm;
  int32_t c = 0;
  for (int32_t m = 0; m < chart.nMeasures; ++m) {
    const BmsMeasure& measure = chart.pMeasures[m];
    measures_[m] = Measure{c, c, msPerMeasure, measure.dStart, measure.dLength};
    for (; c < bpm.nStored && bpm.ppSorted[c]->nMeasure == m; ++c) {
      const BmsEvent& change = *bpm.ppSorted[c];
      msPerMeasure = kMeasureMsAtOneBpm / change.dBpmValue;
      changes_[c] = Change{KeyOf(&change), change.dPos, change.dTime, msPerMeasure};
    }
    measures_[m].endChange = c;
  }
  return true;
}

// The changes at or before a key among a measure's: a measure has none or a few, which are
// looked at one by one; past the first few, the rest are searched by halves.
const EventTimer::Change* EventTimer::After(const Change* first, const Change* end, double key) {
  constexpr ptrdiff_t kWalked = 4;
  const Change* after = first;
  for (; after != end && after->key <= key; ++after) {
    if (after - first == kWalked) {
      return std::upper_bound(after, end, key,
                              [](double k, const Change& change) { return k < change.key; });
    }
  }
  return after;
}

void EventTimer::Time(BmsEvent* events, int32_t count) const {
  const Change* changes = changes_.get();
  for (BmsEvent* e = events; e != events + count; ++e) {
    const Measure& measure = measures_[e->nMeasure];
    const Change* first = changes + measure.firstChange;
    const Change* after = After(first, changes + measure.endChange, KeyOf(e));
    double msPerMeasure = measure.msPerMeasure, baseFrac = 0.0, baseTime = measure.start;
    if (after != first) {
      msPerMeasure = after[-1].msPerMeasure;
      baseFrac = after[-1].pos;
      baseTime = after[-1].time;
    }
    e->dTime = (msPerMeasure * measure.length) * (e->dPos - baseFrac) + baseTime;
  }
}

}  // namespace

// The tempo changes are timed first: every other event is timed from them.
int CBMS::Compile() {
  if (BuildMeasureTable() != 0) return 1;
  TimeBpmChanges();
  EventTimer timer;
  if (!timer.Prepare(*this)) return 1;
  for (BmsEventList* list : {&bgmList, &bgaList, &keyList}) {
    timer.Time(list->pEvents, list->nStored);
  }
  return 0;
}
