/*
 * Releases the shared objects in order of dependence: the chart goes before the sound device and
 * the screen it was constructed with.
 */
#include "app/shut_down.h"

#include "app/app_globals.h"
#include "app/chart_watch.h"
#include "chart/chart.h"
#include "platform/winmm/winmm.h"
#include "playback/playback_state.h"
#include "sound/sound_device.h"
#include "video/screen.h"

void CleanupApp() {
  StopChartWatch();
  ReleasePlayLists();
  ReleaseBarList();
  delete g_pBMS;
  g_pBMS = nullptr;
  delete g_pDSound;
  g_pDSound = nullptr;
  delete g_pDDraw;
  g_pDDraw = nullptr;
  // Nonzero capabilities mean the timer period is still raised.
  if (g_TimeCaps.wPeriodMin != 0 || g_TimeCaps.wPeriodMax != 0) {
    timeEndPeriod(g_TimeCaps.wPeriodMin);
    g_TimeCaps = {0, 0};
  }
}
