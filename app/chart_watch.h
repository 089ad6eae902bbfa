// Watch mode (-W): the folder of the chart's file is watched, so that a save there (in place,
// or a new file renamed over the old one, as many editors write) reloads the chart, which then
// plays from the start measure, as after a restart. The folder follows the chart when another
// one is opened.
#pragma once

#include "platform/user32/user32.h"

void TurnOnChartWatch();

// One look, once per pass of the main loop before its messages: once the folder has changed
// and then been quiet for a tenth of a second, and the chart's file is not what was loaded, the
// reload (reload_chart.h), whose failure box posts the quit request that the pass then takes
// before any frame.
void WatchChart(HWND window);

// Gives the folder's watch back (shut-down).
void StopChartWatch();
