// Walks over every sound slot and image slot (all kObjectIdCount of them, ids 00 to ZZ) and over
// the image layers, shared by pause, resume, restart and the reload. Each does nothing when its
// device does not exist yet.
#pragma once

#include <functional>

class CDSBuffer;

// Calls action on every sound in the device's slots, in slot order; empty slots are skipped.
void ForEachSound(const std::function<void(CDSBuffer& sound)>& action);
// Stops, releases and deletes every sound; every slot is empty afterwards.
void ReleaseAllSounds();
// Frees the image in every image slot.
void ReleaseAllImages();
// Clears the image layers (parts 4, 6, 7) to black.
void ClearImageLayers();
