/*
 * Starts playback again at a given measure from any state, paused or ended, as it overwrites the
 * flags and the clock without testing them.
 */
#include "app/window/restart.h"

#include "app/window/slot_walks.h"
#include "platform/winmm/winmm.h"
#include "playback/frame_update.h"
#include "playback/playback_state.h"
#include "sound/sound_buffer.h"

void RestartPlayback(int measure) {
  ForEachSound([](CDSBuffer& sound) {
    sound.Stop();
    sound.ClearPause();
  });
  ClearImageLayers();
  g_nStartTick = timeGetTime();
  g_bPlaying = 1;
  SeekPlayback(measure, &g_nSeekOffset);
  g_nPauseTick = 0;
  g_bPaused = 0;
  HandOverSoundsNow();
}
