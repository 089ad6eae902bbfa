// The shut-down sequence: the play lists, the chart, the sound device (with every sound), the
// screen (with every image) and the timer period. Each step tests and clears what it releases,
// so any number of calls is safe, also before anything was created.
#pragma once

void CleanupApp();
