// How a compiled event or measure becomes a play record. The play-list builders and anything
// that reads the play lists' contents straight from the chart (velmora-dump) share these, so
// both always agree.
#pragma once

#include <cstdint>

#include "chart/chart.h"
#include "chart/play_record.h"
#include "chart/timing.h"

// Tempo events carry their BPM as the value and point at nothing; the others keep their target.
inline PlayRecord PlayRecordOfEvent(const BmsEvent& e, bool tempo) {
  return PlayRecord{e.nMeasure,
                    e.dPos,
                    e.nChannel,
                    RoundTimeMs(e.dTime),
                    0,
                    tempo ? nullptr : e.pTarget,
                    tempo ? e.dBpmValue : 0.0};
}

// A bar carries its measure's length as the value.
inline PlayRecord PlayRecordOfBar(int32_t m, const BmsMeasure& measure) {
  return PlayRecord{m, 0.0, 0, RoundTimeMs(measure.dStart), 0, nullptr, measure.dLength};
}
