#include "chart/loader/event_timer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "chart/timing.h"

// A stop is a change that keeps the tempo and goes on from the stop's end. Its key lies just
// above its position's, so that an event at the stop's very position is timed before it.
bool EventTimer::Prepare(const CBMS& chart) {
  const BmsEventList& bpm = chart.bpmList;
  changes_.reset(new (std::nothrow) Change[std::max(bpm.nStored + chart.nStopsStored, 1)]);
  if (changes_ == nullptr) return false;
  double msPerMeasure = kMeasureMsAtOneBpm / chart.dBpm;
  int32_t c = 0;
  int32_t tempo = 0;
  int32_t stop = 0;
  for (int32_t m = 0; m < chart.nMeasures; ++m) {
    const BmsMeasure& measure = chart.pMeasures[m];
    measures_[m] = Measure{c, c, msPerMeasure, measure.dStart, measure.dLength};
    for (;; ++c) {
      const bool isTempo = tempo < bpm.nStored && bpm.ppSorted[tempo]->nMeasure == m;
      const bool isStop = stop < chart.nStopsStored && chart.pStops[stop].nMeasure == m;
      if (isStop && (!isTempo || chart.pStops[stop].dPos < bpm.ppSorted[tempo]->dPos)) {
        const BmsStop& s = chart.pStops[stop++];
        const double key = std::nextafter(EventKey(s.nMeasure, s.dPos), kLastMeasureNumber + 2);
        changes_[c] = Change{key, s.dPos, s.dTime + s.dDuration, msPerMeasure};
        continue;
      }
      if (!isTempo) break;
      const BmsEvent& change = *bpm.ppSorted[tempo++];
      msPerMeasure = kMeasureMsAtOneBpm / change.dBpmValue;
      const double key = EventKey(change.nMeasure, change.dPos);
      changes_[c] = Change{key, change.dPos, change.dTime, msPerMeasure};
    }
    measures_[m].endChange = c;
  }
  return true;
}

const EventTimer::Change* EventTimer::SearchAfter(const Change* first, const Change* end,
                                                  double key) {
  return std::upper_bound(first, end, key,
                          [](double k, const Change& change) { return k < change.key; });
}
