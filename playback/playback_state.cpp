// The playback variables, their start values, and preparing and releasing the play lists.
#include "playback/playback_state.h"

#include "chart/chart.h"
#include "playback/shell_objects.h"

// This and the scroll scale have constant initialisers, so both hold their values before
// g_scrollRateReady's initialiser divides by the tempo.
double g_dBpm = 130.0;
float g_fScrollScale = 1.0f;
double g_dScrollRate = 0.0;  // set by UpdateScrollRate during static initialisation, below
int g_nPlayers = 1;
int g_nStartMeasure = -1;

PlayRecord* g_pBgmList = nullptr;
int g_nBgmCount = 0;
int g_nBgmCursor = 0;
PlayRecord* g_pBgaList = nullptr;
int g_nBgaCount = 0;
int g_nBgaCursor = 0;
PlayRecord* g_pBpmList = nullptr;
int g_nBpmCount = 0;
int g_nBpmCursor = 0;
PlayRecord* g_pKeyList = nullptr;
int g_nKeyCount = 0;
int g_nKeyCursor = 0;
PlayRecord* g_pBarList = nullptr;
int g_nBarCount = 0;
int g_nBarCursor = 0;

PlayRecord* g_pStopList = nullptr;
int g_nStopCount = 0;
int g_nStopCursor = 0;

PlayRecord* g_pLongList = nullptr;
int g_nLongCount = 0;
int g_nLongCursor = 0;

PlayRecord* g_pAnchor = nullptr;

std::uint32_t g_nStartTick = 0;
std::uint32_t g_nSampleTick = 0;
int g_nSeekOffset = 0;
// While paused, ChartTime leaves the sample tick alone, so chart time stays at 0 + (0 - 0) = 0
// until a seek or start changes the clock.
int g_bPaused = 1;
int g_bPlaying = 0;
std::uint32_t g_nPauseTick = 0;
int g_nSoundsHandedTime = 0;

namespace {
// Four beats of 64 pixels per 240000 / BPM milliseconds, in pixels per second.
constexpr double kPixelsPerMeasureTimesMsPerSecond = 64000.0;
constexpr double kMsPerMeasureAtOneBpm = 240000.0;

// Runs before main, so the rate is valid before any chart is loaded.
[[maybe_unused]] const bool g_scrollRateReady = (UpdateScrollRate(), true);
}  // namespace

void UpdateScrollRate() {
  // At 130 BPM and scale 1 a measure lasts 240000 / 130 = 1846.15 ms, which gives 64000 / 1846.15
  // = about 34.67 pixels per second.
  g_dScrollRate = static_cast<double>(g_fScrollScale) * kPixelsPerMeasureTimesMsPerSecond /
                  (kMsPerMeasureAtOneBpm / g_dBpm);
}

// Leaves the cursors and the clock as they were, which is why a seek has to follow.
void PreparePlayback() {
  g_pBMS->GetBgmPlayList(&g_pBgmList, &g_nBgmCount);
  g_pBMS->GetBgaPlayList(&g_pBgaList, &g_nBgaCount);
  g_pBMS->GetBpmPlayList(&g_pBpmList, &g_nBpmCount);
  g_pBMS->GetKeyPlayList(&g_pKeyList, &g_nKeyCount);
  g_pBMS->GetBarPlayList(&g_pBarList, &g_nBarCount);
  g_pBMS->GetStopPlayList(&g_pStopList, &g_nStopCount);
  g_pBMS->GetLongNotePlayList(&g_pLongList, &g_nLongCount);
  g_nPlayers = g_pBMS->nPlayer;
  g_dBpm = g_pBMS->dBpm;
  // Must come after the bar list is fetched, as the anchor points at its first record.
  g_pAnchor = g_pBarList;
  UpdateScrollRate();
}

void ReleasePlayLists() {
  CBMS::FreePlayList(&g_pBgmList, &g_nBgmCount);
  CBMS::FreePlayList(&g_pBgaList, &g_nBgaCount);
  CBMS::FreePlayList(&g_pBpmList, &g_nBpmCount);
  CBMS::FreePlayList(&g_pKeyList, &g_nKeyCount);
  CBMS::FreePlayList(&g_pStopList, &g_nStopCount);
  CBMS::FreePlayList(&g_pLongList, &g_nLongCount);
}

// Tests by address, because a bar's nChannel holds its screen y and cannot tell the record's kind.
// With no stops the range is empty and the answer is false.
bool AnchorIsStop() { return g_pAnchor >= g_pStopList && g_pAnchor < g_pStopList + g_nStopCount; }

void TakeAnchor(PlayRecord& record) {
  // With a stop at measure 4, position 0.5, bar 4 and a tempo change at that same position are
  // refused, while bar 5 takes the anchor.
  if (AnchorIsStop() &&
      EventKey(g_pAnchor->nMeasure, g_pAnchor->dPos) >= EventKey(record.nMeasure, record.dPos)) {
    return;
  }
  g_pAnchor = &record;
}

void ReleaseBarList() {
  CBMS::FreePlayList(&g_pBarList, &g_nBarCount);
  // UpdatePlayback dereferences the anchor, so no frame may run until PreparePlayback sets it
  // again.
  g_pAnchor = nullptr;
}
