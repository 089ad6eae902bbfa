// LoadingList: an event list while its chart loads, with what the load keeps of each of its
// measures. The counting pass counts each measure's events and lines and joins their grids; the
// list then takes its block and gives each measure its share of the pointer table, which the
// storing pass fills line by line and sorts once the measure's last line is in.
#pragma once

#include <cstdint>

#include "chart/chart.h"

struct LoadingList {
  explicit LoadingList(BmsEventList& list) : pList(&list) {}

  // Clears the counts of the measures up to `measure` that no line reached before. The counts
  // of the measures a load does not reach stay as they were (16 KB a list, most of it for a
  // small chart), so the counting pass reaches each measure before it counts in it.
  void Reach(int32_t measure);
  // Takes the block and gives each measure up to lastMeasure its share of the pointer table.
  bool Allocate(int32_t lastMeasure);  // false when memory runs out; the list is then empty
  int32_t LargestMeasure(int32_t lastMeasure) const;  // events in the largest share
  // Once every event is stored: moves the measures' pointers together where events that were
  // counted were not stored, so that the table is nStored pointers long.
  void CloseGaps(int32_t lastMeasure);

  // What the load keeps of one measure. Its pointers are ppSorted[nStart] up to the next
  // measure's nStart, for the measures up to the highest that has events. nNext is first the
  // events counted in the measure, then where its next pointer goes, and nLines the lines of the
  // measure still to be stored. The counting pass sized every measure's share for the events
  // that it kept; the storing pass keeps its writes inside the share. nGrid joins the pair counts
  // of those lines (JoinGrid), for the sort of the measure. A measure's four counts lie
  // together, so that a chart of few measures touches the first page of the table only.
  struct Measure {
    int32_t nStart;
    int32_t nNext;
    int32_t nLines;
    int32_t nGrid;
  };

  BmsEventList* pList;
  // Only the measures below nReached hold counts (Reach).
  int32_t nReached = 0;
  Measure measures[kLastMeasureNumber + 2];  // the last one only starts where the table ends
};
