// How a compiled event or measure becomes a play record. The play-list builders and anything
// that reads the play lists' contents straight from the chart (velmora-dump) share these, so
// both always agree.
#pragma once

#include <cstdint>

#include "chart/channels.h"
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

// Channel 9 for a stop, whose value is its length in whole milliseconds: from its rounded start
// to its rounded end, so that playback's picture moves on at the rounded times of what follows.
constexpr int32_t kStopChannel = 9;
inline PlayRecord PlayRecordOfStop(const BmsStop& s) {
  const int32_t start = RoundTimeMs(s.dTime);
  const double end = static_cast<double>(RoundTimeMs(s.dTime + s.dDuration));
  return PlayRecord{s.nMeasure, s.dPos, kStopChannel, start, 0, nullptr, end - start};
}

// A long note's head and tail: the head points at its sound only where no key record plays it.
inline PlayRecord PlayRecordOfLongHead(const BmsLongNote& note) {
  PlayRecord head = PlayRecordOfEvent(note.head, false);
  if (!IsLongNoteChannel(note.head.nChannel)) head.pTarget = nullptr;
  return head;
}
inline PlayRecord PlayRecordOfLongTail(const BmsLongNote& note) {
  PlayRecord tail = PlayRecordOfEvent(note.tail, false);
  tail.pTarget = nullptr;
  return tail;
}

// A bar carries its measure's length as the value.
inline PlayRecord PlayRecordOfBar(int32_t m, const BmsMeasure& measure) {
  return PlayRecord{m, 0.0, 0, RoundTimeMs(measure.dStart), 0, nullptr, measure.dLength};
}
