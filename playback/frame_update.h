// The frame update: one call per frame reads the clock, fires every record whose time has
// come and composes the whole picture in the back surface.
#pragma once

#include <cstdint>

// Needs PreparePlayback and SeekPlayback to have set the lists and the anchor.
void UpdatePlayback();

// Hands the sound device the sounds due up to a frame's lead ahead of the clock now, as each
// frame does; a command that starts the clock (a resume, a restart) calls it at once, so that
// the sounds right after it do not wait for the next frame.
void HandOverSoundsNow();

// A pause at the timer reading nTick takes back the sounds handed to the device ahead of it
// (the device drops their starts with the pause's stop): the frames after the resume hand them
// over again, each once.
void TakeBackSoundsAfter(std::uint32_t nTick);
