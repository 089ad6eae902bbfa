// EventTimer: the time of an event from the timed measures and tempo changes. An event is timed
// from the latest tempo change at or before it in its own measure, or from the start of its
// measure, at the tempo in force; a change at the event's own position applies first, a stop
// there after it. The
// arithmetic keeps the order written, so that times are reproducible to the bit. Each event
// looks up only the changes of its own measure, so events can be timed in any order: the loader
// times each line's events as it stores them, Compile (when the loader could not) the records
// in the order they lie.
// The changes of measures before an event's all lie before it: a change's key is below the
// next measure's number, since its position is below 1 by more than the key's rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "chart/chart.h"

class EventTimer {
  struct Change;
  struct Measure;

 public:
  // The changes and the tempo at each measure's start, from the measure table and the timed
  // tempo changes; false when memory runs out.
  bool Prepare(const CBMS& chart);

  // Times events of one measure given in order of position, as a line's are: each looks on
  // from the changes that the one before it passed. The time goes on from the change at hand,
  // or from the measure's start as from a change at position 0, until the next change's key.
  class MeasureClock {
   public:
    MeasureClock(const EventTimer& timer, int32_t measure)
        : MeasureClock(timer.measures_[measure], measure, timer.changes_.get()) {}
    // A clock of a measure that has no changes and lasts no time: every event's time is 0.0.
    static MeasureClock Untimed() { return MeasureClock(kUntimed, 0, nullptr); }

    double TimeOf(double pos) {
      const double key = EventKey(number_, pos);
      if (key >= nextKey_) Pass(key);
      return msPerMeasure_ * (pos - from_) + fromTime_;
    }

   private:
    MeasureClock(const Measure& measure, int32_t number, const Change* changes)
        : number_(number),
          length_(measure.length),
          msPerMeasure_(measure.msPerMeasure * measure.length),
          from_(0.0),
          fromTime_(measure.start),
          after_(changes + measure.firstChange),
          end_(changes + measure.endChange),
          nextKey_(NextKey()) {}

    // Past the changes at or before `key`, whose last the time then goes on from.
    void Pass(double key) {
      after_ = After(after_, end_, key);
      const Change& change = after_[-1];
      msPerMeasure_ = change.msPerMeasure * length_;
      from_ = change.pos;
      fromTime_ = change.time;
      nextKey_ = NextKey();
    }
    double NextKey() const {
      return after_ != end_ ? after_->key : std::numeric_limits<double>::infinity();
    }

    double number_;  // the measure's
    double length_;
    double msPerMeasure_;  // times the measure's length, from the change at hand on
    double from_;          // the change's position
    double fromTime_;
    const Change* after_;
    const Change* end_;
    double nextKey_;
  };

  double TimeOf(int32_t measure, double pos) const {
    return MeasureClock(*this, measure).TimeOf(pos);
  }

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

  // Past the changes at or before a key, from `first` on: a measure has none or a few, which
  // are looked at one by one; past the first few, the rest are searched by halves, so that a
  // measure of thousands of changes costs each event a search, not a walk.
  static const Change* After(const Change* first, const Change* end, double key) {
    constexpr ptrdiff_t kWalked = 4;
    for (const Change* after = first; after != end; ++after) {
      if (after->key > key) return after;
      if (after - first == kWalked) return SearchAfter(after, end, key);
    }
    return end;
  }
  static const Change* SearchAfter(const Change* first, const Change* end, double key);

  static constexpr Measure kUntimed{0, 0, 0.0, 0.0, 0.0};

  std::unique_ptr<Change[]> changes_;
  Measure measures_[kLastMeasureNumber + 2];
};
