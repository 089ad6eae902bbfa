// Private to the window-system stand-in: the thread's message queue as the other modules of the
// layer feed it and wait on it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user32/user32.h"

// Posts to this thread's queue, as PostMessageA does for a window of this process.
void QueuePost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a message that input made (a key, the mouse, the close button): a modal loop that
// takes the input itself (menus, boxes) sees these and only these as input.
void QueuePostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Posts a message another process posted: when one of the same message for the same window
// from another process is still queued, it takes the new parameters instead, so that a flood
// of posts holds one entry per message.
void QueuePostFromOtherProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_COPYDATA sent from another process: queued behind what was posted before it, then handed
// to the window's procedure from inside PeekMessageA, GetMessageA or the modal loop, with
// lParam pointing at a record of the bytes that lives for that call. One still queued for the
// window takes the new bytes instead.
void QueueSendCopyData(HWND window, WPARAM sender, std::uintptr_t tag, const std::string& bytes);

// Another source the queue waits on beside input: whenever `fd` is readable, PeekMessageA,
// GetMessageA and the modal loop call `drain(context)`, which reads it and may post.
typedef void (*QueueSourceDrain)(void* context);
void QueueAddSource(int fd, QueueSourceDrain drain, void* context);
void QueueRemoveSource(int fd);

// Takes the first message of the queue after gathering what input and the sources have
// brought (WM_QUIT once nothing else is queued); false when there is none. `fromInput` tells
// whether input made it.
bool QueueTake(MSG* message, bool* fromInput);
// Whether a quit request (PostQuitMessage) waits to be taken.
bool QueueQuitRequested();
// Sleeps until a source or `extraFd` (-1 for none) is readable, or until the backend may have
// input again.
void QueueWait(int extraFd);
