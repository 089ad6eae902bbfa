// Positioning the playback state at the start of a measure.
#include <algorithm>

#include "chart/chart.h"
#include "playback/movie_playback.h"
#include "playback/playback_state.h"
#include "playback/shell_objects.h"

namespace {

// Records of measures before `measure` are done, the others pending; the cursor becomes the
// first pending index (the count when there is none).
void MarkBefore(int measure, PlayRecord* list, int count, int& cursor) {
  cursor = count;
  for (int i = 0; i < count; ++i) {
    list[i].bDone = list[i].nMeasure < measure ? 1 : 0;
    if (!list[i].bDone) cursor = std::min(cursor, i);
  }
}

// The tempo changes before `measure` are applied in list order: the last of them sets the
// tempo and becomes the anchor.
void ApplyTempoChangesBefore(int measure) {
  g_nBpmCursor = g_nBpmCount;
  for (int i = 0; i < g_nBpmCount; ++i) {
    PlayRecord& change = g_pBpmList[i];
    if (change.nMeasure < measure) {
      change.bDone = 1;
      g_dBpm = change.dValue;
      g_pAnchor = &change;
      UpdateScrollRate();
    } else {
      change.bDone = 0;
      g_nBpmCursor = std::min(g_nBpmCursor, i);
    }
  }
}

// A stop before `measure` that lies at or after the anchor's position becomes the anchor: the
// times of what follows it already hold the stop, so the picture is tied to the stop's end.
void PassStopsBefore(int measure) {
  MarkBefore(measure, g_pStopList, g_nStopCount, g_nStopCursor);
  for (int i = 0; i < g_nStopCount; ++i) {
    PlayRecord& stop = g_pStopList[i];
    if (stop.bDone && EventKey(stop.nMeasure, stop.dPos) >= EventKey(g_pAnchor->nMeasure, g_pAnchor->dPos)) {
      g_pAnchor = &stop;
    }
  }
}

// A long note whose head lies before `measure` has sounded; one whose tail lies there too is
// over. The cursor is the first long note not over.
void MarkLongNotesBefore(int measure) {
  int unused = 0;
  MarkBefore(measure, g_pLongList, g_nLongCount, unused);
  g_nLongCursor = 0;
  while (g_nLongCursor + 1 < g_nLongCount && g_pLongList[g_nLongCursor + 1].bDone) g_nLongCursor += 2;
}

}  // namespace

int SeekPlayback(int nMeasure, int* pnOffset) {
  const int measure = nMeasure < 0 ? 0 : nMeasure;
  if (measure >= g_nBarCount) return 1;

  g_pAnchor = &g_pBarList[measure];
  g_dBpm = g_pBMS->dBpm;
  UpdateScrollRate();
  ApplyTempoChangesBefore(measure);
  PassStopsBefore(measure);
  MarkBefore(measure, g_pBgmList, g_nBgmCount, g_nBgmCursor);
  for (int i = 0; i < g_nBarCount; ++i) g_pBarList[i].nChannel = 0;  // screen y
  MarkBefore(measure, g_pBarList, g_nBarCount, g_nBarCursor);
  MarkBefore(measure, g_pKeyList, g_nKeyCount, g_nKeyCursor);
  MarkBefore(measure, g_pBgaList, g_nBgaCount, g_nBgaCursor);
  ResumeMovieBefore(measure);
  MarkLongNotesBefore(measure);

  // One millisecond before the measure's rounded start, so its events at position 0 fire too.
  *pnOffset = nMeasure < 0 ? 0 : g_pBarList[measure].nTime - 1;
  g_nSoundsHandedTime = *pnOffset;
  return 0;
}
