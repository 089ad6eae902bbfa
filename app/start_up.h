// The player's start-up after the hand-over decision: the main window, the sound device, the
// screen with its built-in pictures and image layers, the chart, the play lists, the title and
// the seek to the start measure. Shared by WinMain and the offline renderer.
#pragma once

// True when the player is ready for its main loop. False with the exit code in *pnExitCode:
// 0 when the window cannot be created or when a console control event (a signal that ends the
// program) cut the chart's load short, with no box (the event still waits to be delivered);
// -1 after an error box (owned by the window). Objects created before a failure stay in the
// globals for CleanupApp or the end of the process.
// A chart path of kChartPathBytes or more is refused with the "FileLoadError!" box.
bool StartPlayer(const char* pszChartPath, int nWindowX, int nWindowY, int* pnExitCode);
