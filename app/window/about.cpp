/*
 * Shows a blocking message box, pausing playback first and resuming it unless g_bPaused is set.
 */
#include "app/window/about.h"

#include "app/window/pause_resume.h"
#include "playback/playback_state.h"

void ShowAboutBox(HWND window) {
  if (g_bPlaying == 1) PausePlayback(0);
  MessageBoxA(window, kAboutText, "VersionInfo", MB_OK | MB_ICONINFORMATION);
  if (g_bPaused == 0) ResumePlayback(0);
}
