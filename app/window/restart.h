// The restart sequence shared by Enter, the remote restart and the remote seek: every sound
// stopped, the image layers cleared, the clock restarted and playback positioned at `measure`
// (a measure the chart does not have keeps the previous position), playing.
#pragma once

void RestartPlayback(int measure);
