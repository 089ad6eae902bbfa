/*
 * Walks the slots of the sound and screen devices, and returns early while the device pointer is
 * null.
 */
#include "app/window/slot_walks.h"

#include <initializer_list>

#include "app/app_globals.h"
#include "common/object_id.h"
#include "playback/movie_playback.h"
#include "sound/sound_device.h"
#include "video/screen.h"

void ForEachSound(const std::function<void(CDSBuffer& sound)>& action) {
  if (g_pDSound == nullptr) return;
  for (CDSBuffer* sound : g_pDSound->pBuffer) {
    if (sound != nullptr) action(*sound);
  }
}

void ReleaseAllSounds() {
  if (g_pDSound == nullptr) return;
  // Taken by reference, so that the null written below empties the slot itself and later walks
  // skip it.
  for (CDSBuffer*& sound : g_pDSound->pBuffer) {
    if (sound == nullptr) continue;
    sound->Stop();
    sound->Term();
    delete sound;
    sound = nullptr;
  }
}

void ReleaseAllImages() {
  // Comes before the screen check, so the movie is stopped even without a screen.
  StopMovie();
  if (g_pDDraw == nullptr) return;
  for (int slot = 0; slot < kObjectIdCount; ++slot) g_pDDraw->FreeImage(slot);
}

void ClearImageLayers() {
  if (g_pDDraw == nullptr) return;
  for (int part : {kPartBaseLayer, kPartPoorLayer, kPartOverlayLayer}) g_pDDraw->FillPart(part, 0);
}
