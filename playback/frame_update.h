// The frame update: one call per frame reads the clock, fires every record whose time has
// come and composes the whole picture in the back surface.
#pragma once

// Needs PreparePlayback and SeekPlayback to have set the lists and the anchor.
void UpdatePlayback();
