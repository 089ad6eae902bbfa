// The one modal loop that menus, message boxes and the open dialog run: it keeps dispatching
// the thread's messages while it waits, as Win32's modal loops do.
#include "platform/user32/message_queue_private.h"
#include "platform/user32/modal_loop_private.h"

void RunModalLoop(ModalLoopFinished finished, void* context, int waitFd, ModalInput input, void* inputContext) {
  // A quit request ends the caller's loop, not this one: it is taken out of the way and made
  // again once this loop is over, as Win32's modal loops do.
  bool quitRequested = false;
  int quitCode = 0;
  MSG message{};
  bool fromInput = false;
  while (!finished(context)) {
    if (!QueueTake(&message, &fromInput)) {
      QueueWait(waitFd);
      continue;
    }
    if (message.message == WM_QUIT) {
      quitRequested = true;
      quitCode = static_cast<int>(message.wParam);
    } else if (fromInput && input != nullptr) {
      input(message, inputContext);
    } else {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  if (quitRequested) PostQuitMessage(quitCode);
}

void UserRunModalLoop(ModalLoopFinished finished, void* context, int waitFd) {
  RunModalLoop(finished, context, waitFd, nullptr, nullptr);
}
