// Private to the window-system stand-in: the thread's message queue as the other modules of the
// layer feed it.
#pragma once

#include "platform/user32/user32.h"

// Posts to this thread's queue, as PostMessageA does for a window of this process.
void QueuePost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Another source the queue waits on beside input: whenever `fd` is readable, PeekMessageA,
// GetMessageA and the modal loop call `drain(context)`, which reads it and may post.
typedef void (*QueueSourceDrain)(void* context);
void QueueAddSource(int fd, QueueSourceDrain drain, void* context);
void QueueRemoveSource(int fd);
