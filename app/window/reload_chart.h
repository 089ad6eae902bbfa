// The chart reload: what opening a chart from the dialog does once a path is chosen, also run
// when a remote command finds the chart's file saved since it was loaded, and when a second
// start hands over the path of another chart.
#pragma once

#include <string>

#include "platform/user32/user32.h"

// Every sound and image released, the chart at `path` loaded, compiled, positioned at
// g_nStartMeasure and playing; the scroll speed stays. A chart that fails to load or compile
// shows its box and posts the quit request, with no play list built from it: false; a load
// that a console control event (a signal) cut short posts the quit with no box. Does nothing
// (false) before the sound device and the screen exist.
bool ReloadChart(HWND window, const std::string& path);

// Reloads the chart from its file when the file was saved or replaced since it was loaded.
// False only when a reload was needed and failed.
bool ReloadIfChartChanged(HWND window);

// A chart path handed over by a second start: reloaded unless it names the file already loaded.
void OpenHandedOverChart(HWND window, const std::string& path);
