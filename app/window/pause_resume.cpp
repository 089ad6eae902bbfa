#include "app/window/pause_resume.h"

#include "playback/playback_state.h"
#include "app/window/slot_walks.h"
#include "platform/winmm/winmm.h"
#include "playback/frame_update.h"
#include "sound/sound_buffer.h"

void PausePlayback(int bByUser) {
  if (g_bPlaying == 0) return;
  if (bByUser != 0) {
    if (g_bPaused == 1) return;
    g_bPaused = 1;
  }
  // An ended chart's clock stopped at its last frame: the pause counts from there, so that a
  // resume leaves the time spent ended out of chart time as well and plays from the start measure.
  const bool ended = g_bPaused == 1 && bByUser == 0;
  g_nPauseTick = ended && g_nSampleTick != 0 ? g_nSampleTick : timeGetTime();
  g_bPlaying = 0;
  ForEachSound([](CDSBuffer& sound) { sound.Pause(g_nPauseTick); });
  TakeBackSoundsAfter(g_nPauseTick);
}

void ResumePlayback(int bByUser) {
  if (g_bPlaying == 1) return;
  if (bByUser != 0) {
    if (g_bPaused == 0 || g_nPauseTick == 0) return;
    g_bPaused = 0;
  }
  g_bPlaying = 1;
  const std::uint32_t resumeTick = timeGetTime();
  g_nStartTick += resumeTick - g_nPauseTick;
  g_nPauseTick = 0;
  // Sounds stop and go on at the samples of the two readings, which the chart clock skips
  // between, so that they stay on the chart's time.
  ForEachSound([resumeTick](CDSBuffer& sound) {
    sound.Resume(resumeTick);
    sound.ClearPause();
  });
  HandOverSoundsNow();
}

void TogglePause() {
  if (g_bPlaying == 0) {
    if (g_bPaused == 1 && g_nPauseTick != 0) ResumePlayback(1);
  } else if (g_bPaused == 0 && g_nPauseTick == 0) {
    PausePlayback(1);
  }
}
