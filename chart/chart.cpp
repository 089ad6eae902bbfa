// CBMS construction and release, and the event-list storage; Load is the loader's.
#include "chart/chart.h"

#include <initializer_list>

#include "chart/loader/chart_loader.h"
#include "chart/timing.h"
#include "platform/kernel32/kernel32.h"

void BmsEventList::Free() {
  FreeLargePages(pEvents);
  pEvents = nullptr;
  ppSorted = nullptr;
  nStored = 0;
}

CBMS::CBMS(CDDraw* draw, CDSound* sound) : pSound(sound), pDraw(draw) { SetDefaults(); }

// What the chart owns goes; its fields are left as they are, since nothing reads them again.
CBMS::~CBMS() { FreeOwned(); }

int CBMS::Load(const char* path, int measureOffset) {
  return ChartLoader(*this).Load(path, measureOffset);
}

void CBMS::SetDefaults() {
  bgmList = bpmList = bgaList = keyList = BmsEventList();
  pLongEvents = nullptr;
  nLongEvents = nLongEventsStored = 0;
  pLongNotes = nullptr;
  nLongNotes = 0;
  nLnObj = 0;
  pStops = nullptr;
  nStops = nStopsStored = 0;
  pLengths = nullptr;
  nLengths = nLengthsStored = 0;
  pszTitle = pszArtist = pszGenre = nullptr;
  nPlayer = 0;
  dBpm = kDefaultBpm;
  nPlayLevel = 0;
  nRank = 0;
  nVolWav = 100;
  nTotal = 0;
  szWavPath.Clear();
  szBmpPath.Clear();
  bgaDefs.Clear();
  dBpmTable.Clear();
  dStopTable.Clear();
  nRandomCount = 0;
  pMeasures = nullptr;
  nMeasures = 0;
  bCompiled = false;
  bAtDefaults = true;
}

// Frees what the chart owns and returns every field but the two devices to its default.
void CBMS::Release() {
  if (bAtDefaults) return;
  FreeOwned();
  SetDefaults();
}

void CBMS::FreeOwned() {
  for (BmsEventList* list : {&bgmList, &bpmList, &bgaList, &keyList}) list->Free();
  delete[] pLengths;
  delete[] pStops;
  delete[] pLongEvents;
  delete[] pLongNotes;
  delete[] pszTitle;
  delete[] pszArtist;
  delete[] pszGenre;
  delete[] pMeasures;
}
