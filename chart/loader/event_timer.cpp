#include "chart/loader/event_timer.h"

#include <algorithm>
#include <new>

#include "chart/timing.h"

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
