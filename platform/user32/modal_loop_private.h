// Private to the window-system stand-in: the modal loop with the input taken by its owner.
#pragma once

#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"

// Receives every message that input made while the loop runs; such messages are not
// dispatched (the menu or box that runs the loop owns the keyboard and the mouse).
typedef void (*ModalInput)(const MSG& message, void* context);

// UserRunModalLoop, with the input handed to `input` when it is not null; a quit request ends
// it only with endsOnQuit. False when a quit request ended it.
bool RunModalLoop(ModalLoopFinished finished, void* context, int waitFd, ModalInput input, void* inputContext,
                  bool endsOnQuit);
