// The main loop: every pass dispatches all pending window messages, then makes one frame
// (the playback update, the frame-rate digits) and presents it. Present paces the frames; the
// time it would sleep is spent waiting for messages instead, each dispatched as it arrives, so
// that a key or a command from another process takes effect at once, not a frame later.
#pragma once

#include "app/frame_counter.h"

// Loop entry: reads the timer capabilities into g_TimeCaps and raises the timer resolution to
// its finest period; with -P playback runs from the first frame; the clock starts now.
void EnterMainLoop();

// One frame without Present: UpdatePlayback, a counter tick and the frame-rate digits.
void DrawFrame(CFrameCounter* pCounter);

// Dispatches the messages pending now, at most 64 before the next frame. True when the quit
// message came: CleanupApp has run and *pnQuitCode holds the quit code.
bool DispatchPendingMessages(int* pnQuitCode);

// Until Present's pacing would let the frame be presented, dispatches messages as they
// arrive. True when the quit message came, as for DispatchPendingMessages.
bool WaitForPresent(int* pnQuitCode);

// EnterMainLoop, then passes until a quit request; returns its code.
int RunMainLoop();
