// Pausing and resuming playback with all its sounds. bByUser is 1 for a pause the user asked
// for (Space, the remote stop and play), which freezes the clock; 0 for a hold around the
// system's modal loops (menus, moves, boxes, the open dialog), which only stops the sounds: no
// frame is drawn while such a loop runs, and the resume leaves the held span out of chart time.
#pragma once

void PausePlayback(int bByUser);
void ResumePlayback(int bByUser);

// Space: pauses while playing normally, resumes a user pause; nothing in any other condition.
void TogglePause();
